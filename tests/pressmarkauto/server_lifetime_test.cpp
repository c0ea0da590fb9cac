// Reference counting and unloading: objects, class objects, locks and type
// information keep the server loaded; once all are gone DllCanUnloadNow
// answers S_OK and the runtime unloads it. Clients written in C reach the
// same objects through the same interface tables.
#include "platform/com/object_creation.h"
#include "tests/pressmarkauto/automation_fixture.h"
#include "tests/pressmarkauto/c_client.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

using namespace quillory;
using namespace quillory::test;

namespace {

// The server is opened just for this question, and that does not count as a use of it: the answer
// can still be S_OK. A missing entry point gives E_FAIL, which matches neither answer the tests
// expect.
HRESULT CanUnloadNow() {
  DriverLibrary server("PressmarkAuto");
  auto entry = server.Entry<PFN_DllCanUnloadNow>("DllCanUnloadNow");
  return entry ? entry() : E_FAIL;
}

bool ServerLoaded() {
  char folders[8192];
  qyLibrarySearchPath(folders, sizeof folders);
  std::string folder(folders);
  folder = folder.substr(0, folder.find(':'));
  // RTLD_NOLOAD asks without loading anything. A handle that is found adds a reference, which must
  // be given back, or the probe itself would keep the server in memory.
  void* handle = dlopen((folder + "/PressmarkAuto.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

using ServerLifetime = AutomationTest;

TEST_F(ServerLifetime, ObjectsClassObjectsLocksAndTypeInformationKeepTheServer) {
  // This baseline matters: a reference left over from setup would make the later S_FALSE answers
  // meaningless.
  ASSERT_EQ(CanUnloadNow(), S_OK);

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(qyCoGetClassObject(CLSID_PageMgrX, IID_IClassFactory, factory.put_void()), S_OK);
  EXPECT_EQ(CanUnloadNow(), S_FALSE);
  EXPECT_EQ(factory->LockServer(1), S_OK);
  ComPtr<IPageMgrX> pages;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPageMgrX, pages.put_void()), S_OK);
  // Uses are dropped one at a time, so that each following S_FALSE rests on fewer holders, until
  // the lock alone is left.
  factory.reset();
  EXPECT_EQ(CanUnloadNow(), S_FALSE); // the object and the lock

  ComPtr<ITypeInfo> info;
  ASSERT_EQ(pages->GetTypeInfo(0, 0, info.put()), S_OK);
  pages.reset();
  EXPECT_EQ(CanUnloadNow(), S_FALSE); // the lock and the type information
  info.reset();
  EXPECT_EQ(CanUnloadNow(), S_FALSE); // the lock

  // The lock outlived the class object that set it, so a fresh class object is needed to undo it.
  ASSERT_EQ(qyCoGetClassObject(CLSID_PageMgrX, IID_IClassFactory, factory.put_void()), S_OK);
  EXPECT_EQ(factory->LockServer(0), S_OK);
  // An unlock without a lock is ignored: it cannot cancel a later lock.
  EXPECT_EQ(factory->LockServer(0), S_OK);
  // The count goes 1, 0, 0, 1. Had the spare unlock taken it to -1, this lock would only bring it
  // back to 0 and the server would wrongly be free to unload.
  EXPECT_EQ(factory->LockServer(1), S_OK);
  factory.reset();
  EXPECT_EQ(CanUnloadNow(), S_FALSE); // the later lock
  ASSERT_EQ(qyCoGetClassObject(CLSID_PageMgrX, IID_IClassFactory, factory.put_void()), S_OK);
  EXPECT_EQ(factory->LockServer(0), S_OK);
  factory.reset();
  EXPECT_EQ(CanUnloadNow(), S_OK);
}

TEST_F(ServerLifetime, TheRuntimeUnloadsAnUnusedServerAndLoadsItAgain) {
  auto printer = NewPressmarkX();
  ASSERT_TRUE(ServerLoaded());
  qyCoFreeUnusedLibraries();
  EXPECT_TRUE(ServerLoaded()) << "unloaded while an object lives";
  // The test's only reference goes here; the next sweep may then unload the server, and creating
  // an object afterwards has to load it again.
  printer.reset();
  qyCoFreeUnusedLibraries();
  EXPECT_FALSE(ServerLoaded());
  auto again = NewPressmarkX();
  ASSERT_TRUE(again);
  again->OpenByConfig();
  EXPECT_EQ(LastError(again.get()), PRN_OK);
  again->Close();
}

TEST_F(ServerLifetime, ReferencesAreCountedPerObjectAndQueriesKeepTheIdentity) {
  auto printer = NewPressmarkX();
  EXPECT_EQ(printer->AddRef(), 2u);
  EXPECT_EQ(printer->Release(), 1u);
  ComPtr<IUnknown> unknown;
  ComPtr<IDispatch> dispatch;
  ASSERT_EQ(printer.As(IID_IUnknown, &unknown), S_OK);
  ASSERT_EQ(printer.As(IID_IDispatch, &dispatch), S_OK);
  // All three interfaces share one address, so a client may compare any of these pointers to
  // recognise the object.
  EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(printer.get()));
  EXPECT_EQ(static_cast<void*>(dispatch.get()), static_cast<void*>(printer.get()));
  // The three references are held by printer, unknown and dispatch; the AddRef and Release above
  // cancelled out.
  EXPECT_EQ(CReferenceCount(unknown.get()), 3u);
  ComPtr<IUnknown> other;
  EXPECT_EQ(printer.As(IID_IPageMgrX, &other), E_NOINTERFACE);
  EXPECT_FALSE(other);
}

TEST_F(ServerLifetime, ACClientCallsThroughTheSameTables) {
  auto printer = NewPressmarkX();
  auto pages = NewPageMgrX();
  // The -1 start values differ from the results expected below, so a slot the C code never filled
  // would be noticed.
  int lastErrors[3] = {-1, -1, -1};
  // The casts go from the C++ interfaces to the C declarations of the same names. They work only
  // while both describe the same function table in the same order.
  CPrintThroughTable(reinterpret_cast<::IPressmarkX*>(printer.get()), reinterpret_cast<::IPageMgrX*>(pages.get()),
                     lastErrors);
  EXPECT_EQ(lastErrors[0], PRN_OK);
  EXPECT_EQ(lastErrors[1], PRN_OK);
  EXPECT_EQ(lastErrors[2], PRN_ERR_NOT_OPEN);

  printer->OpenByConfig();
  // The lower-case name must still find DrawLine. The helper makes four coordinates out of 7 and
  // 8, the last two being 10 larger. Invoke takes its arguments last first, so a wrong order would
  // be logged as 18,17,8,7.
  EXPECT_EQ(CInvokeByName(printer.get(), u"drawline", 7, 8), S_OK);
  printer->Close();
  EXPECT_EQ(driver_->state().calls,
            (std::vector<std::string>{"PrnOpenByConfig", "PrnDrawLine(1,2,3,4)", "PrnDrawChars(\"C\",5,6)",
                                      "PrnGetPageExtent", "PrnClose(job)", "PrnOpenByConfig", "PrnDrawLine(7,8,17,18)",
                                      "PrnClose(job)"}));
}

} // namespace
