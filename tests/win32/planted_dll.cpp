// A DLL of a system DLL's name that lies beside the backend's tests, as one
// may beside the program: a test fails if the backend ever loads it. It
// needs nothing but kernel32, which is never taken from a program's folder.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
