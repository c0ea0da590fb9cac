#pragma once
// A private device root for builder tests, and reports built in it: the
// markup file lands in "My Documents" under the root.
#include "formwork/formwork.h"
#include "tests/support/test_support.h"

#include <functional>
#include <memory>
#include <string>

namespace quillory::test {

struct ReportDeleter {
  void operator()(FormworkReport* report) const { FormworkDestroy(report); }
};
using Report = std::unique_ptr<FormworkReport, ReportDeleter>;

class FormworkTest : public ::testing::Test {
protected:
  std::string Documents(const std::string& name) const { return root_.ReadFile("My Documents/" + name); }
  bool InDocuments(const std::string& name) const {
    return std::filesystem::exists(root_.path() / "My Documents" / name);
  }

  // The markup of a report made by `calls` between FormworkBegin without a
  // title and FormworkEnd.
  std::string Build(const std::function<void(FormworkReport*)>& calls) {
    Report report(FormworkCreate());
    if (!report) return "<no report>";
    FormworkBegin(report.get(), nullptr);
    calls(report.get());
    FormworkEnd(report.get());
    return Documents("QYReport.htm");
  }

  DeviceRoot root_;
};

// The markup a report's body makes, framed as FormworkBegin without a title
// and FormworkEnd write it.
inline std::string Framed(const std::string& body) { return "<html><body>" + body + "</body></html>"; }

} // namespace quillory::test
