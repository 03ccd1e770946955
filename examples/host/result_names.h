/* result_names.h - Tavrel's result codes by name and in words, for the
 * example hosts' output. Header-only: each host carries its own copy. */
#ifndef TAVREL_EXAMPLE_RESULT_NAMES_H
#define TAVREL_EXAMPLE_RESULT_NAMES_H

#include "Tavrel.h"

/* "S_OK", "E_PLUGIN_NOTFOUND", ...; NULL for a code that is not Tavrel's. */
static inline const char *tavrel_result_name(TavrelResult result) {
  switch (result) {
  case S_OK:
    return "S_OK";
  case S_PLUGIN_NONE:
    return "S_PLUGIN_NONE";
  case E_FAIL:
    return "E_FAIL";
  case E_POINTER:
    return "E_POINTER";
  case E_ILLEGAL_METHOD_CALL:
    return "E_ILLEGAL_METHOD_CALL";
  case E_PLUGIN_NOTIMPL:
    return "E_PLUGIN_NOTIMPL";
  case E_PLUGIN_NOTFOUND:
    return "E_PLUGIN_NOTFOUND";
  }
  return NULL;
}

/* What a routed call's result says when Tavrel answered it itself; NULL
 * when the plug-in did. */
static inline const char *tavrel_routing_words(TavrelResult result) {
  if (result == E_PLUGIN_NOTFOUND)
    return "no plug-in claims this address";
  if (result == E_PLUGIN_NOTIMPL)
    return "the plug-in that claims this address lacks this entry point";
  return NULL;
}

#endif
