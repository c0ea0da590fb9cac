#pragma once
// What keeps the server loaded: its live objects (class factories included)
// and the locks clients hold through IClassFactory::LockServer.
namespace pressmarkauto {

void ObjectCreated();
void ObjectDestroyed();
void LockServer(bool lock);
bool CanUnloadNow();

} // namespace pressmarkauto
