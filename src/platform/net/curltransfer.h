#pragma once

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

namespace qv {

// The libcurl functions the report senders use, taken from the library the first time a report goes out
// by mail or FTP: libcurl and the libraries behind it (SSH, RTMP, HTTP/2, IDN, PSL) are not loaded when
// the program starts. curlApi() raises qv::Exception when the library or one of its functions is missing.
struct CurlApi {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_mime_init) mime_init;
    decltype(&curl_mime_free) mime_free;
    decltype(&curl_mime_addpart) mime_addpart;
    decltype(&curl_mime_data) mime_data;
    decltype(&curl_mime_type) mime_type;
    decltype(&curl_mime_filename) mime_filename;
    decltype(&curl_mime_encoder) mime_encoder;
};
const CurlApi &curlApi();

// One libcurl easy handle with the settings every report sender shares (no proxy from the
// environment, an error buffer, a time-out); perform() raises qv::Exception with libcurl's text.
class CurlTransfer {
public:
    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    CURL *handle() const { return m_curl; }
    // Sets an option of the handle.
    template <typename Value>
    void setOption(CURLoption option, Value value)
    {
        m_api.easy_setopt(m_curl, option, value);
    }
    // Sends Data as the upload (FTP) or mail body source.
    void setUploadData(const QByteArray &Data);
    void perform();

private:
    static size_t readUpload(char *buffer, size_t size, size_t count, void *self);

    const CurlApi &m_api;
    CURL *m_curl = nullptr;
    QByteArray m_upload;
    qsizetype m_uploadPos = 0;
    char m_error[256] = {};
};

} // namespace qv
