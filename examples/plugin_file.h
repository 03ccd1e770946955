/*
 * plugin_file.h - opens a file that lies beside the plug-in, such as its
 * configuration, wherever the plug-in was loaded from.
 *
 * On Windows the plug-in's path is asked for and used in UTF-16
 * (GetModuleFileNameW, _wfopen), at any length: an ANSI path would lose a
 * folder named in a script the code page cannot spell ("Włodek", Cyrillic,
 * CJK). Header-only, so that the address it looks up is in the plug-in.
 */
#ifndef TAVREL_EXAMPLE_PLUGIN_FILE_H
#define TAVREL_EXAMPLE_PLUGIN_FILE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#elif defined(_GNU_SOURCE)
#include <dlfcn.h>
#else
#error "define _GNU_SOURCE before any include, for dladdr"
#endif

/* Opens the file called name (ASCII) in the plug-in's own folder for reading,
 * in binary mode; NULL when it cannot. */
static inline FILE *open_beside_plugin(const char *name) {
#if defined(_WIN32)
  HMODULE self;
  DWORD capacity = MAX_PATH, length;
  size_t name_length = strlen(name), i;
  wchar_t *path = NULL, *end;
  FILE *file = NULL;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          (LPCWSTR)(void *)open_beside_plugin, &self))
    return NULL;
  /* The path may be longer than MAX_PATH (the \\?\ form): grow until it
   * fits, with room for the name. */
  for (;;) {
    wchar_t *grown = (wchar_t *)realloc(path, (capacity + name_length + 1) *
                                                  sizeof(wchar_t));
    if (!grown)
      goto done;
    path = grown;
    length = GetModuleFileNameW(self, path, capacity);
    if (length == 0)
      goto done;
    if (length < capacity)
      break;
    if (capacity >= 32768)
      goto done;
    capacity *= 2;
  }
  end = wcsrchr(path, L'\\');
  if (!end)
    goto done;
  for (i = 0; i <= name_length; ++i)
    end[1 + i] = (wchar_t)(unsigned char)name[i];
  file = _wfopen(path, L"rb");
done:
  free(path);
  return file;
#else
  Dl_info info;
  const char *slash;
  char *path;
  size_t folder_length;
  FILE *file;
  if (!dladdr((void *)open_beside_plugin, &info) || !info.dli_fname)
    return NULL;
  slash = strrchr(info.dli_fname, '/');
  folder_length = slash ? (size_t)(slash - info.dli_fname) + 1 : 0;
  path = (char *)malloc(folder_length + strlen(name) + 1);
  if (!path)
    return NULL;
  memcpy(path, info.dli_fname, folder_length);
  strcpy(path + folder_length, name);
  file = fopen(path, "rb");
  free(path);
  return file;
#endif
}

#endif
