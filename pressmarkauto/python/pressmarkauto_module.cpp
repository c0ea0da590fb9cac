// The Python module "pressmarkauto": scripts create automation objects by
// ProgID and call their methods by name; out-parameters come back as return
// values and a failed call raises pressmarkauto.DispatchError.
//
//   import pressmarkauto
//   p = pressmarkauto.Dispatch("PressmarkAuto.PressmarkX")
//   p.OpenByConfig()
//   width = p.GetPageWidth()
#include "pressmarkauto/python/dispatch_client.h"
#include "pressmarkauto/python/platform_calls.h"

#include "platform/com/bstr.h"
#include "platform/text.h"

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <limits>

namespace py = pybind11;

namespace pressmarkauto::python {

namespace {

// pressmarkauto.DispatchError, created once and kept for the process.
PyObject* g_dispatchError = nullptr;

// Calls the stored exception class with the message, attaches the details, makes the result
// Python's pending error and throws error_already_set, which picks that error up. It touches
// Python objects throughout, so the caller must hold the GIL.
[[noreturn]] void Raise(const Failure& failure) {
  py::object error = py::reinterpret_borrow<py::object>(g_dispatchError)(failure.text);
  // The unsigned cast gives scripts a positive number: 0x80004003 arrives as 2147500035, not as
  // -2147467261.
  error.attr("hresult") = static_cast<uint32_t>(failure.hr);
  // A negative position means that no single argument was at fault, and becomes None.
  error.attr("argument") = failure.argument >= 0 ? py::object(py::int_(failure.argument)) : py::none();
  PyErr_SetObject(g_dispatchError, error.ptr());
  throw py::error_already_set();
}

// A Python value as a call argument: bool, int (32 bits), str, bytes or None.
void ToVariant(const py::handle& value, VARIANT* out, size_t index) {
  // Python's bool is a subclass of int, so this test has to come first; after the int test, True
  // would go out as VT_I4 1.
  if (py::isinstance<py::bool_>(value)) {
    out->vt = VT_BOOL;
    out->boolVal = value.cast<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (py::isinstance<py::int_>(value)) {
    long long v = 0;
    try {
      v = value.cast<long long>();
    } catch (const py::cast_error&) {
      // An int beyond 64 bits, such as 2**70, makes the cast throw. The value put in its place
      // lies outside the range tested next, so it ends in the same ValueError.
      v = std::numeric_limits<long long>::max();
    }
    // The message counts arguments from 1, unlike DispatchError.argument, which counts from 0:
    // 2147483648 passed first is reported as "argument 1".
    if (v < std::numeric_limits<LONG>::min() || v > std::numeric_limits<LONG>::max())
      throw py::value_error("argument " + std::to_string(index + 1) + " does not fit in 32 bits");
    out->vt = VT_I4;
    out->lVal = static_cast<LONG>(v);
  } else if (py::isinstance<py::str>(value)) {
    std::u16string text = quillory::FromUtf8(value.cast<std::string>());
    out->vt = VT_BSTR;
    out->bstrVal = qySysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
    if (!out->bstrVal && !text.empty()) throw std::bad_alloc();
  } else if (py::isinstance<py::bytes>(value) || py::isinstance<py::bytearray>(value)) {
    std::string bytes = py::isinstance<py::bytes>(value) ? value.cast<std::string>()
                                                         : std::string(py::reinterpret_borrow<py::bytearray>(value));
    // Raw bytes travel in a BSTR sized in bytes, so an odd count such as 3 is kept and no text
    // conversion touches them. Here a null result is a failure even for zero bytes, unlike in the
    // str branch.
    out->vt = VT_BSTR;
    out->bstrVal = qySysAllocStringByteLen(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!out->bstrVal) throw std::bad_alloc();
  } else if (value.is_none()) {
    out->vt = VT_EMPTY;
  } else {
    throw py::type_error("argument " + std::to_string(index + 1) + ": cannot pass a " +
                         std::string(py::str(value.get_type().attr("__name__"))) +
                         " (use int, bool, str, bytes or None)");
  }
}

// Looks through one level of reference to the value and copies it into a new Python object; the
// VARIANT stays the caller's. Types without a case, VT_EMPTY among them, become None.
py::object FromVariant(const VARIANT& value) {
  const VARIANT* v = value.vt == (VT_BYREF | VT_VARIANT) ? value.pvarVal : &value;
  switch (v->vt) {
  case VT_I4:
  case VT_INT: return py::int_(v->lVal);
  case VT_BOOL: return py::bool_(v->boolVal != VARIANT_FALSE);
  case VT_BSTR: {
    // A null BSTR reads as the empty string, so the view needs a valid pointer. The length comes
    // from the BSTR itself, so an embedded NUL does not end the text.
    std::u16string_view text(v->bstrVal ? v->bstrVal : u"", qySysStringLen(v->bstrVal));
    return py::str(quillory::ToUtf8(text));
  }
  default: return py::none();
  }
}

// A method looked up but not yet called. It shares ownership of the client, so it stays callable
// after the Dispatch object it came from is gone.
class BoundMethod {
public:
  BoundMethod(std::shared_ptr<DispatchClient> client, MemberInfo member)
      : client_(std::move(client)), member_(std::move(member)) {}

  // Converts the arguments, calls through the client and shapes the result by the number of
  // outputs: None for zero, the bare value for one, a tuple in output order for more.
  py::object Call(const py::args& args, const py::kwargs& kwargs) const {
    if (kwargs.size() > 0) throw py::type_error(member_.name + "() takes its arguments by position only");
    VariantArray arguments(args.size());
    // Conversion reads Python objects, so it finishes before the GIL is released; an argument that
    // cannot be converted throws here, before the client is called.
    for (size_t i = 0; i < args.size(); ++i) ToVariant(args[i], &arguments[i], i);
    std::unique_ptr<VariantArray> outputs;
    Failure failure;
    bool ok;
    {
      py::gil_scoped_release release; // printing may wait for a printer
      ok = client_->Call(member_, arguments, &outputs, &failure);
    }
    // The GIL is held again from here on, as Raise and FromVariant both create Python objects.
    if (!ok) Raise(failure);
    // The pointer is used unchecked: a client call that returns true must have set outputs, even
    // if the array is empty.
    if (outputs->size() == 0) return py::none();
    if (outputs->size() == 1) return FromVariant((*outputs)[0]);
    py::tuple values(outputs->size());
    for (size_t i = 0; i < outputs->size(); ++i) values[i] = FromVariant((*outputs)[i]);
    return values;
  }

  std::string Repr() const { return "<method " + member_.name + " of " + client_->name() + ">"; }

private:
  std::shared_ptr<DispatchClient> client_;
  MemberInfo member_;
};

class DispatchObject {
public:
  // A failed creation raises DispatchError from the constructor, so the other methods can rely on
  // client_ being set.
  explicit DispatchObject(const std::string& name) {
    Failure failure;
    client_ = DispatchClient::Create(name, &failure);
    if (!client_) Raise(failure);
  }

  // Python turns to __getattr__ when normal lookup fails, so the lookup by name happens on
  // attribute access, before any call. An unknown name must raise AttributeError, because
  // hasattr() and getattr() with a default depend on it.
  BoundMethod Attribute(const std::string& name) const {
    auto member = client_->Find(name);
    if (!member) throw py::attribute_error("\"" + client_->name() + "\" has no method \"" + name + "\"");
    // A member found without a name takes the requested one, which repr and the keyword-argument
    // error print.
    if (member->name.empty()) member->name = name;
    return BoundMethod(client_, *member);
  }

  std::vector<std::string> Names() const { return client_->MemberNames(); }
  std::string Repr() const { return "<pressmarkauto.Dispatch \"" + client_->name() + "\">"; }

private:
  std::shared_ptr<DispatchClient> client_;
};

} // namespace

} // namespace pressmarkauto::python

// Runs once on import. The exception class is created first because Raise calls it without
// checking for null.
PYBIND11_MODULE(pressmarkauto, m) {
  using namespace pressmarkauto::python;
  m.doc() = "Automation objects of registered servers, called by name (PressmarkAuto.PressmarkX, "
            "PressmarkAuto.PageMgrX).";
  g_dispatchError = PyErr_NewExceptionWithDoc(
      "pressmarkauto.DispatchError",
      "A call or a creation failed. `hresult` holds the result code, `argument` the position "
      "(from 0) of the argument at fault, or None.",
      PyExc_Exception, nullptr);
  if (!g_dispatchError) throw py::error_already_set();
  // The module attribute takes a reference of its own; the global keeps the first one, so Raise
  // still works if a script deletes the attribute.
  m.attr("DispatchError") = py::handle(g_dispatchError);

  // No constructor is exposed: scripts obtain a Method through attribute access on a Dispatch
  // object.
  py::class_<BoundMethod>(m, "Method")
      .def("__call__", &BoundMethod::Call)
      .def("__repr__", &BoundMethod::Repr);
  py::class_<DispatchObject>(m, "Dispatch",
                             "Dispatch(name): creates the object registered under a ProgID (or a class "
                             "identifier in braces); its methods are called by name.")
      .def(py::init<const std::string&>(), py::arg("name"))
      .def("__getattr__", &DispatchObject::Attribute)
      .def("__dir__", &DispatchObject::Names)
      .def("__repr__", &DispatchObject::Repr);
  AddPlatformCalls(m);
}
