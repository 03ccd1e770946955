/* The few Windows declarations Tavrel.h and the MSVC-ABI test host need,
 * standing in for the Windows SDK, which this machine lacks. */
#ifndef TAVREL_TESTS_STAND_IN_WINDOWS_H
#define TAVREL_TESTS_STAND_IN_WINDOWS_H

typedef long HRESULT;
typedef unsigned long DWORD;
typedef int BOOL;
typedef void *HANDLE;

#define WINAPI __stdcall
#define STD_OUTPUT_HANDLE ((DWORD)-11)

__declspec(dllimport) HANDLE WINAPI GetStdHandle(DWORD which);
__declspec(dllimport) BOOL WINAPI
    WriteFile(HANDLE file, const void *data, DWORD size, DWORD *written,
              void *overlapped);
__declspec(dllimport) void WINAPI ExitProcess(unsigned int code);

/* Structured exceptions, as __except filters see them. */
#if defined(_WIN64)
typedef unsigned long long ULONG_PTR;
#else
typedef unsigned long ULONG_PTR;
#endif
typedef struct _EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  struct _EXCEPTION_RECORD *ExceptionRecord;
  void *ExceptionAddress;
  DWORD NumberParameters;
  ULONG_PTR ExceptionInformation[15];
} EXCEPTION_RECORD;
typedef struct _EXCEPTION_POINTERS {
  EXCEPTION_RECORD *ExceptionRecord;
  void *ContextRecord;
} EXCEPTION_POINTERS;
#define GetExceptionInformation() ((EXCEPTION_POINTERS *)_exception_info())
#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0

#endif
