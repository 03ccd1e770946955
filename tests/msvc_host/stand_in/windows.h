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

#endif
