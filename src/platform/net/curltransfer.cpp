#include "platform/net/curltransfer.h"

#include "platform/core/exception.h"

#include <QCoreApplication>

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace qv {

namespace {
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

CurlTransfer::CurlTransfer()
{
    initCurlOnce();
    m_curl = curl_easy_init();
    if (!m_curl)
        throw Exception(QCoreApplication::translate("CurlTransfer", "Не удалось создать сеанс libcurl"));
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_error);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    // Proxies come only from the destination's own settings, never from the environment.
    curl_easy_setopt(m_curl, CURLOPT_PROXY, "");
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, 120L);
}

CurlTransfer::~CurlTransfer()
{
    curl_easy_cleanup(m_curl);
}

void CurlTransfer::setUploadData(const QByteArray &Data)
{
    m_upload = Data;
    m_uploadPos = 0;
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &CurlTransfer::readUpload);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(Data.size()));
}

size_t CurlTransfer::readUpload(char *buffer, size_t size, size_t count, void *self)
{
    auto *t = static_cast<CurlTransfer *>(self);
    const qsizetype n = qMin(static_cast<qsizetype>(size * count), t->m_upload.size() - t->m_uploadPos);
    std::memcpy(buffer, t->m_upload.constData() + t->m_uploadPos, static_cast<size_t>(n));
    t->m_uploadPos += n;
    return static_cast<size_t>(n);
}

void CurlTransfer::perform()
{
    m_error[0] = 0;
    const CURLcode code = curl_easy_perform(m_curl);
    if (code != CURLE_OK)
        throw Exception(QString::fromUtf8(m_error[0] ? m_error : curl_easy_strerror(code)));
}

} // namespace qv
