#pragma once
// The configuration written when none exists, so a fresh install prints
// out of the box: a PCL printer whose stream goes to a file under the
// device root (and a PNG preview of it beside).
namespace quillory::setup {
// Writes the default "prnt.cfg" when there is none (an existing file is left
// as it is, even an unreadable one); false when it cannot be written.
bool EnsureDefaultConfig();
}
