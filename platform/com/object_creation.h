#pragma once
// Creating objects of registered in-process servers. A class is found by its
// ProgID ("PressmarkAuto.PressmarkX") or its class identifier; the registry
// names the library that serves it (InprocServer32), which is loaded once
// per process and asked for the class through its DllGetClassObject.
//
// Only a library that lies in one of the folders the platform loads its own
// libraries from (qyLibrarySearchPath) is loaded: a registry entry naming a
// library anywhere else is refused with E_ACCESSDENIED, so a changed
// registry file cannot make a process run foreign code.
//
// Failures leave a description in qyGetComErrorText.
#include "platform/com/com_interfaces.h"
#include "platform/export.h"

// S_OK; CO_E_CLASSSTRING when no class is registered under the name.
QY_EXPORT HRESULT qyCLSIDFromProgID(const OLECHAR* progId, CLSID* clsid);

// REGDB_E_CLASSNOTREG when the class has no server, E_ACCESSDENIED when its
// library lies outside the library folders, CO_E_DLLNOTFOUND when it cannot
// be loaded, CO_E_ERRORINDLL when it has no DllGetClassObject; otherwise
// what the server answers.
QY_EXPORT HRESULT qyCoGetClassObject(REFCLSID clsid, REFIID riid, void** object);
QY_EXPORT HRESULT qyCoCreateInstance(REFCLSID clsid, IUnknown* outer, REFIID riid, void** object);

// Unloads every loaded server whose DllCanUnloadNow answers S_OK.
QY_EXPORT void qyCoFreeUnusedLibraries(void);
