/* HPROPSHEETPAGE as the Windows SDK's prsht.h declares it. */
#ifndef TAVREL_TESTS_STAND_IN_PRSHT_H
#define TAVREL_TESTS_STAND_IN_PRSHT_H

struct _PSP;
typedef struct _PSP *HPROPSHEETPAGE;

#endif
