/*
 * Defines the signed 32-bit result code, the named codes passed across object boundaries, and the
 * success and failure tests, which look only at the sign.
 */
#pragma once

#include <QtGlobal>

namespace qv::com {

// The result code of every call across an object boundary: negative values are failures.
using HRESULT = qint32;

// Reinterprets an unsigned code as signed, so a code with the top bit set, such as 0x80004005,
// becomes negative and counts as a failure.
constexpr HRESULT hresult(quint32 code)
{
    return static_cast<HRESULT>(code);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = hresult(0x80004001);
constexpr HRESULT E_NOINTERFACE = hresult(0x80004002);
constexpr HRESULT E_POINTER = hresult(0x80004003);
constexpr HRESULT E_FAIL = hresult(0x80004005);
constexpr HRESULT E_UNEXPECTED = hresult(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = hresult(0x8007000E);
constexpr HRESULT E_INVALIDARG = hresult(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = hresult(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresult(0x80040111);
constexpr HRESULT REGDB_E_CLASSNOTREG = hresult(0x80040154);
constexpr HRESULT SELFREG_E_CLASS = hresult(0x80040201);

// S_FALSE, which is 1, still counts as success, because only the sign is checked.
constexpr bool succeeded(HRESULT hr)
{
    return hr >= 0;
}

constexpr bool failed(HRESULT hr)
{
    return hr < 0;
}

} // namespace qv::com
