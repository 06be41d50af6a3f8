/*
 * Wraps one libcurl easy handle over functions loaded at run time. curlApi() loads the library
 * once per process and runs curl_global_init once before any handle exists. Each CurlTransfer
 * takes that shared table and applies the common options. perform() turns a failure into
 * qv::Exception, preferring the text in the handle's error buffer. Upload data is served from a
 * held copy through a static read callback.
 */
#include "platform/net/curltransfer.h"

#include "platform/core/exception.h"

#include <QCoreApplication>

#include <cstring>
#include <mutex>

namespace qv {

const CurlApi &curlApi()
{
    static SonameLibrary<CurlApi> library(QV_CURL_LIBRARY);
    const CurlApi &api = library.load([] {
        return QCoreApplication::translate("CurlTransfer", "Не удалось загрузить библиотеку libcurl %1: %2");
    });
    // Once per run, before the first handle.
    static std::once_flag initialised;
    std::call_once(initialised, [&api] { api.curl_global_init(CURL_GLOBAL_DEFAULT); });
    return api;
}

CurlTransfer::CurlTransfer()
    : m_api(curlApi())
{
    m_curl = m_api.curl_easy_init();
    if (!m_curl)
        throw Exception(QCoreApplication::translate("CurlTransfer", "Не удалось создать сеанс libcurl"));
    // The buffer has to stay valid as long as the handle does, so it is a member; perform() clears
    // it before each run.
    setOption(CURLOPT_ERRORBUFFER, m_error);
    setOption(CURLOPT_NOSIGNAL, 1L);
    // Proxies come only from the destination's own settings, never from the environment.
    setOption(CURLOPT_PROXY, "");
    setOption(CURLOPT_CONNECTTIMEOUT, 30L);
    setOption(CURLOPT_TIMEOUT, 120L);
}

CurlTransfer::~CurlTransfer()
{
    m_api.curl_easy_cleanup(m_curl);
}

void CurlTransfer::setUploadData(const QByteArray &Data)
{
    m_upload = Data;
    m_uploadPos = 0;
    // readUpload finds this object through CURLOPT_READDATA. The position is reset so that each
    // new upload starts from its first byte.
    setOption(CURLOPT_READFUNCTION, &CurlTransfer::readUpload);
    setOption(CURLOPT_READDATA, this);
    setOption(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(Data.size()));
}

size_t CurlTransfer::readUpload(char *buffer, size_t size, size_t count, void *self)
{
    auto *t = static_cast<CurlTransfer *>(self);
    // Gives at most what libcurl's buffer holds: with 1000 bytes left and a 16384-byte buffer it
    // copies 1000. Returning 0 tells libcurl the upload is done.
    const qsizetype n = qMin(static_cast<qsizetype>(size * count), t->m_upload.size() - t->m_uploadPos);
    std::memcpy(buffer, t->m_upload.constData() + t->m_uploadPos, static_cast<size_t>(n));
    t->m_uploadPos += n;
    return static_cast<size_t>(n);
}

void CurlTransfer::perform()
{
    m_error[0] = 0;
    const CURLcode code = m_api.curl_easy_perform(m_curl);
    if (code != CURLE_OK)
        throw Exception(QString::fromUtf8(m_error[0] ? m_error : m_api.curl_easy_strerror(code)));
}

} // namespace qv
