#pragma once
// Building a dispatch table (dispatch.h) from the C++ declaration of a dual
// interface: the parameter types and the call that converts each VARIANT
// argument come from the method's own signature, so they cannot drift apart.
//
//   constexpr auto kDrawCharsParams = ParamsOf<&IPressmarkX::DrawChars>("bstrText", "nX", "nY");
//   const QyMethodData kMethods[] = {
//       DescribeMethod<&IPressmarkX::DrawChars>("DrawChars", "method DrawChars", 13, 19, kDrawCharsParams)};
//
// Parameter types: int32_t (VT_I4), BSTR, VARIANT* (an out-parameter) and
// int32_t* (an integer passed by reference).
#include "platform/com/dispatch.h"

#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

namespace quillory::com {

template <typename T> struct DispArg;

template <> struct DispArg<int32_t> {
  static constexpr VARTYPE vt = VT_I4;
  static constexpr uint16_t flags = PARAMFLAG_FIN;
  static HRESULT Get(VARIANT* argument, int32_t* value) { return qyDispArgToInt(argument, value); }
};

template <> struct DispArg<BSTR> {
  static constexpr VARTYPE vt = VT_BSTR;
  static constexpr uint16_t flags = PARAMFLAG_FIN;
  static HRESULT Get(VARIANT* argument, BSTR* value) { return qyDispArgToBstr(argument, value); }
};

template <> struct DispArg<VARIANT*> {
  static constexpr VARTYPE vt = VT_BYREF | VT_VARIANT;
  static constexpr uint16_t flags = PARAMFLAG_FOUT;
  static HRESULT Get(VARIANT* argument, VARIANT** value) { return qyDispArgToOutVariant(argument, value); }
};

// A pointer to one integer (VT_BYREF | VT_I4).
template <> struct DispArg<int32_t*> {
  static constexpr VARTYPE vt = VT_BYREF | VT_I4;
  static constexpr uint16_t flags = PARAMFLAG_FIN;
  static HRESULT Get(VARIANT* argument, int32_t** value) {
    if (!argument || argument->vt != (VT_BYREF | VT_I4) || !argument->plVal) return DISP_E_TYPEMISMATCH;
    *value = argument->plVal;
    return S_OK;
  }
};

template <typename M> struct MemberSignature;
template <typename C, typename... A> struct MemberSignature<HRESULT (C::*)(A...)> {
  using Interface = C;
  using Args = std::tuple<A...>;
  static constexpr size_t count = sizeof...(A);
};

// The index in rgvarg of the method's argument i (rgvarg holds them last first).
inline uint32_t ArgumentSlot(const DISPPARAMS* params, size_t i) { return params->cArgs - 1 - static_cast<uint32_t>(i); }

template <typename Args, size_t I>
HRESULT ConvertArgument(DISPPARAMS* params, Args& values, uint32_t* argError) {
  using T = std::tuple_element_t<I, Args>;
  uint32_t slot = ArgumentSlot(params, I);
  HRESULT hr = DispArg<T>::Get(&params->rgvarg[slot], &std::get<I>(values));
  if (FAILED(hr) && argError) *argError = slot;
  return hr;
}

template <auto Method, size_t... I>
HRESULT InvokeWithArguments(void* instance, DISPPARAMS* params, uint32_t* argError, HRESULT* methodResult,
                            std::index_sequence<I...>) {
  using Signature = MemberSignature<decltype(Method)>;
  (void)params; // unused by methods without parameters
  (void)argError;
  typename Signature::Args values{};
  HRESULT hr = S_OK;
  ((hr = SUCCEEDED(hr) ? ConvertArgument<typename Signature::Args, I>(params, values, argError) : hr), ...);
  if (FAILED(hr)) return hr;
  auto* self = static_cast<typename Signature::Interface*>(instance);
  *methodResult = (self->*Method)(std::get<I>(values)...);
  return S_OK;
}

// The QyInvokeThunk of a method.
template <auto Method>
HRESULT InvokeMethod(void* instance, DISPPARAMS* params, uint32_t* argError, HRESULT* methodResult) {
  return InvokeWithArguments<Method>(instance, params, argError, methodResult,
                                     std::make_index_sequence<MemberSignature<decltype(Method)>::count>{});
}

template <auto Method, size_t... I>
constexpr auto MakeParams([[maybe_unused]] const std::array<const char*, sizeof...(I)>& names,
                          std::index_sequence<I...>) {
  using Args = typename MemberSignature<decltype(Method)>::Args;
  return std::array<QyParamData, sizeof...(I)>{QyParamData{
      names[I], DispArg<std::tuple_element_t<I, Args>>::vt, DispArg<std::tuple_element_t<I, Args>>::flags}...};
}

// The parameter descriptions of a method, named in order.
template <auto Method, typename... Names> constexpr auto ParamsOf(Names... names) {
  static_assert(sizeof...(Names) == MemberSignature<decltype(Method)>::count, "one name for each parameter");
  return MakeParams<Method>(std::array<const char*, sizeof...(Names)>{names...},
                            std::make_index_sequence<sizeof...(Names)>{});
}

template <auto Method, size_t N>
constexpr QyMethodData DescribeMethod(const char* name, const char* help, DISPID dispid, uint16_t vtableIndex,
                                      const std::array<QyParamData, N>& params,
                                      QyInvokeThunk invoke = &InvokeMethod<Method>) {
  return QyMethodData{name, help, dispid, vtableIndex, N ? params.data() : nullptr, static_cast<uint16_t>(N), invoke};
}

} // namespace quillory::com
