#include "platform/net/curltransfer.h"

#include "platform/core/exception.h"

#include <QCoreApplication>
#include <QLibrary>

#include <cstring>
#include <memory>
#include <mutex>

namespace qv {

namespace {
struct LoadedCurl {
    CurlApi api{};
    QString error;
};

template <typename Function>
bool take(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

std::unique_ptr<LoadedCurl> loadCurl()
{
    auto loaded = std::make_unique<LoadedCurl>();
    QLibrary library(QStringLiteral(QV_CURL_LIBRARY));
    if (!library.load()) {
        loaded->error = library.errorString();
        return loaded;
    }
    CurlApi &a = loaded->api;
    const bool complete = take(library, "curl_global_init", a.global_init) &&
                          take(library, "curl_easy_init", a.easy_init) &&
                          take(library, "curl_easy_setopt", a.easy_setopt) &&
                          take(library, "curl_easy_perform", a.easy_perform) &&
                          take(library, "curl_easy_strerror", a.easy_strerror) &&
                          take(library, "curl_easy_cleanup", a.easy_cleanup) &&
                          take(library, "curl_slist_append", a.slist_append) &&
                          take(library, "curl_slist_free_all", a.slist_free_all) &&
                          take(library, "curl_mime_init", a.mime_init) &&
                          take(library, "curl_mime_free", a.mime_free) &&
                          take(library, "curl_mime_addpart", a.mime_addpart) &&
                          take(library, "curl_mime_data", a.mime_data) &&
                          take(library, "curl_mime_type", a.mime_type) &&
                          take(library, "curl_mime_filename", a.mime_filename) &&
                          take(library, "curl_mime_encoder", a.mime_encoder);
    if (!complete) {
        loaded->error = library.errorString();
        return loaded;
    }
    // Once per run, before the first handle; the library stays loaded (QLibrary leaves it so).
    a.global_init(CURL_GLOBAL_DEFAULT);
    return loaded;
}
} // namespace

const CurlApi &curlApi()
{
    static std::once_flag once;
    static std::unique_ptr<LoadedCurl> loaded;
    std::call_once(once, [] { loaded = loadCurl(); });
    if (!loaded->error.isEmpty())
        throw Exception(QCoreApplication::translate("CurlTransfer", "Не удалось загрузить библиотеку libcurl: %1")
                            .arg(loaded->error));
    return loaded->api;
}

CurlTransfer::CurlTransfer()
    : m_api(curlApi())
{
    m_curl = m_api.easy_init();
    if (!m_curl)
        throw Exception(QCoreApplication::translate("CurlTransfer", "Не удалось создать сеанс libcurl"));
    setOption(CURLOPT_ERRORBUFFER, m_error);
    setOption(CURLOPT_NOSIGNAL, 1L);
    // Proxies come only from the destination's own settings, never from the environment.
    setOption(CURLOPT_PROXY, "");
    setOption(CURLOPT_CONNECTTIMEOUT, 30L);
    setOption(CURLOPT_TIMEOUT, 120L);
}

CurlTransfer::~CurlTransfer()
{
    m_api.easy_cleanup(m_curl);
}

void CurlTransfer::setUploadData(const QByteArray &Data)
{
    m_upload = Data;
    m_uploadPos = 0;
    setOption(CURLOPT_READFUNCTION, &CurlTransfer::readUpload);
    setOption(CURLOPT_READDATA, this);
    setOption(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(Data.size()));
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
    const CURLcode code = m_api.easy_perform(m_curl);
    if (code != CURLE_OK)
        throw Exception(QString::fromUtf8(m_error[0] ? m_error : m_api.easy_strerror(code)));
}

} // namespace qv
