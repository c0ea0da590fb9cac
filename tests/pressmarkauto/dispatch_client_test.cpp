// The scripting host's client without Python: creation by ProgID, methods
// found by name with their out-parameters from the type information, and
// failures described for the user.
#include "pressmarkauto/python/dispatch_client.h"
#include "tests/pressmarkauto/automation_fixture.h"

using namespace quillory;
using namespace quillory::test;
using pressmarkauto::python::DispatchClient;
using pressmarkauto::python::Failure;
using pressmarkauto::python::VariantArray;

namespace {

using HostClient = AutomationTest;

// Looks the method up by name and calls it in one step. An unknown name returns false without
// touching `failure` or `outputs`, so a test that expects false must also check `failure.hr` to
// know which of the two steps ended the call.
bool Call(DispatchClient& client, const std::string& name, VariantArray& args,
          std::unique_ptr<VariantArray>* outputs, Failure* failure) {
  auto member = client.Find(name);
  if (!member) return false;
  return client.Call(*member, args, outputs, failure);
}

TEST_F(HostClient, OutParametersAreAddedWhenOnlyTheInParametersAreGiven) {
  Failure failure;
  auto client = DispatchClient::Create("PressmarkAuto.PressmarkX", &failure);
  ASSERT_TRUE(client) << failure.text;
  // The lookup ignores case, while the member found carries the declared spelling. `isOut` holds
  // one flag for each parameter in call order, so here only the third is an out-parameter.
  auto width = client->Find("getcharswidth");
  ASSERT_TRUE(width);
  EXPECT_EQ(width->name, "GetCharsWidth");
  EXPECT_EQ(width->isOut, (std::vector<bool>{false, false, true}));

  // This empty array serves both methods without arguments, the opening and the closing.
  VariantArray none(0);
  std::unique_ptr<VariantArray> outputs;
  ASSERT_TRUE(Call(*client, "OpenByConfig", none, &outputs, &failure)) << failure.text;
  // Two values are given for a method of three parameters. The client has to add the missing
  // out-parameter itself and hand its value back in `outputs`. The values stand in call order,
  // text first, as the recorded driver call below confirms.
  VariantArray args(2);
  args[0].vt = VT_BSTR;
  args[0].bstrVal = qySysAllocString(u"abcd");
  args[1].vt = VT_I4;
  args[1].lVal = 2;
  ASSERT_TRUE(client->Call(*width, args, &outputs, &failure)) << failure.text;
  ASSERT_EQ(outputs->size(), 1u);
  EXPECT_EQ((*outputs)[0].vt, VT_I4);
  // The test driver counts 12 dots for a character, so 2 characters give 2 * 12 = 24.
  EXPECT_EQ((*outputs)[0].lVal, 24);
  ASSERT_TRUE(Call(*client, "Close", none, &outputs, &failure));
  EXPECT_EQ(driver_->state().calls,
            (std::vector<std::string>{"PrnOpenByConfig", "PrnGetCharsWidth(\"abcd\",2)", "PrnClose(job)"}));
}

TEST_F(HostClient, FailuresNameTheMethodTheCodeAndTheArgument) {
  Failure failure;
  auto client = DispatchClient::Create("PressmarkAuto.PageMgrX", &failure);
  ASSERT_TRUE(client);
  std::unique_ptr<VariantArray> outputs;
  // The elements stay unset because the count alone must decide: PrintLine takes one argument and
  // gets three, and the error is about the number, not about a type.
  VariantArray three(3);
  EXPECT_FALSE(Call(*client, "PrintLine", three, &outputs, &failure));
  EXPECT_EQ(failure.hr, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(failure.text,
            "PrintLine: DISP_E_BADPARAMCOUNT, the number of arguments is wrong (it takes 1 argument, 3 given)");

  // The count is right this time. The second argument is the text "4", which must be refused and
  // not read as the number 4.
  VariantArray wrong(2);
  wrong[0].vt = VT_BSTR;
  wrong[0].bstrVal = qySysAllocString(u"text");
  wrong[1].vt = VT_BSTR;
  wrong[1].bstrVal = qySysAllocString(u"4");
  EXPECT_FALSE(Call(*client, "PrintParagraph", wrong, &outputs, &failure));
  EXPECT_EQ(failure.hr, DISP_E_TYPEMISMATCH);
  // `argument` counts from 0 in call order, while the message counts from 1 for the user, hence 1
  // here and "argument 2" in the text.
  EXPECT_EQ(failure.argument, 1);
  EXPECT_EQ(failure.text, "PrintParagraph: DISP_E_TYPEMISMATCH, an argument has the wrong type (argument 2)");
  EXPECT_FALSE(client->Find("NoSuchMethod"));

  // An unknown ProgID has to tell the user what to do next, so the test looks for the register
  // command and leaves the rest of the wording free.
  EXPECT_FALSE(DispatchClient::Create("PressmarkAuto.Nothing", &failure));
  EXPECT_EQ(failure.hr, CO_E_CLASSSTRING);
  EXPECT_NE(failure.text.find("run `quillory register`"), std::string::npos) << failure.text;
  // The error code is the same as for an unknown name, but the text must explain that the braces
  // announce a class identifier and that this one is malformed.
  EXPECT_FALSE(DispatchClient::Create("{not a class}", &failure));
  EXPECT_EQ(failure.hr, CO_E_CLASSSTRING);
  EXPECT_EQ(failure.text, "\"{not a class}\": not a class identifier of the form "
                          "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (CO_E_CLASSSTRING, no class is registered under "
                          "that name)");
}

TEST_F(HostClient, ACreationFailureNamesItsOwnCauseNotAnEarlierOne) {
  // One `Failure` is reused for all the calls on purpose, so a cause left over from the call
  // before would show up in the text.
  Failure failure;
  // An unregistered identifier leaves a reason behind in the runtime...
  EXPECT_FALSE(DispatchClient::Create("{00000000-0000-0000-0000-000000000001}", &failure));
  // This identifier is well formed, so it gets past parsing and fails only because no class is
  // registered under it. That is a different code from the malformed ones.
  EXPECT_EQ(failure.hr, REGDB_E_CLASSNOTREG);
  EXPECT_NE(failure.text.find("has no server"), std::string::npos) << failure.text;
  // ...which a later, different failure must not repeat.
  EXPECT_FALSE(DispatchClient::Create("{zz", &failure));
  EXPECT_EQ(failure.hr, CO_E_CLASSSTRING);
  EXPECT_EQ(failure.text.find("has no server"), std::string::npos) << failure.text;
  // `rfind` with position 0 can match only at the start, so a result of 0 means that the text
  // begins with the quoted name.
  EXPECT_EQ(failure.text.rfind("\"{zz\": not a class identifier", 0), 0u) << failure.text;

  // A name far longer than any class name is quoted cut short, not whole.
  const std::string longName(5000, 'x');
  // The search succeeds only if at least 120 of the 5000 characters are quoted, directly followed
  // by the dots and the closing quote. The limit of 600 shows that the rest was dropped.
  EXPECT_FALSE(DispatchClient::Create(longName, &failure));
  EXPECT_EQ(failure.hr, CO_E_CLASSSTRING);
  EXPECT_LT(failure.text.size(), 600u) << failure.text;
  EXPECT_NE(failure.text.find(std::string(120, 'x') + "...\""), std::string::npos) << failure.text;
}

} // namespace
