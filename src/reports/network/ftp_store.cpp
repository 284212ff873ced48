/*
 * Uploads one local file to an FTP server through libcurl, replacing what the server holds under
 * the same name. This takes up to three separate sessions, each an FtpRequest: the delete, a check
 * whether the file is still there if the delete failed, and the upload. Callers add their options
 * to a request with Set, run Perform and hand a failing code to Fail, which turns it into an
 * exception. The calls block until the server is done or a time limit ends them.
 */
#include "reports/network/ftp_store.h"

#include "platform/errors.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace {

struct EasyDeleter {
    void operator()(CURL *Handle) const { curl_easy_cleanup(Handle); }
};
struct ListDeleter {
    void operator()(curl_slist *List) const { curl_slist_free_all(List); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using CommandList = std::unique_ptr<curl_slist, ListDeleter>;

// One session of its own per request: the account, no proxy (the user's
// proxy setting is an HTTP proxy), and the library's message kept for the
// error.
class FtpRequest {
public:
    // QUrl splits an optional port off Host and percent-encodes Path, so a space in a file name
    // travels as %20. An empty Path leaves the session in the login directory.
    FtpRequest(const QString &Host, const QString &User, const QString &Password, const QString &Path)
        : FHandle(curl_easy_init())
    {
        if (!FHandle)
            throw Exception(QStringLiteral("{Ошибка FTP: %s}"), {QStringLiteral("curl_easy_init")});
        QUrl url;
        url.setScheme(QStringLiteral("ftp"));
        url.setAuthority(Host);
        url.setPath(QLatin1Char('/') + Path);
        FUrl = url.toEncoded();
        FUser = User.toUtf8();
        FPassword = Password.toUtf8();
        Set(CURLOPT_URL, FUrl.constData());
        Set(CURLOPT_USERNAME, FUser.constData());
        Set(CURLOPT_PASSWORD, FPassword.constData());
        Set(CURLOPT_NOPROXY, "*");
        Set(CURLOPT_NOSIGNAL, 1L);
        Set(CURLOPT_CONNECTTIMEOUT, 60L);
        // A transfer that stalls for a minute ends instead of the session.
        Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        Set(CURLOPT_LOW_SPEED_TIME, 60L);
        // libcurl keeps this address and writes to it during Perform, so a request must stay where
        // it was built. The cleared first byte tells Fail that no message came.
        Set(CURLOPT_ERRORBUFFER, FError);
        FError[0] = '\0';
    }

    // curl_easy_setopt is variadic and reads the argument by the option's type, so numbers must be
    // passed as long (1L, not 1) or curl_off_t.
    template <typename Value> void Set(CURLoption Option, Value Argument)
    {
        curl_easy_setopt(FHandle.get(), Option, Argument);
    }

    CURLcode Perform() { return curl_easy_perform(FHandle.get()); }

    // Prefers the message in FError to libcurl's general text for Code. The server's last reply
    // code is appended, such as " (550)"; without a reply answer stays 0 and nothing is added.
    [[noreturn]] void Fail(CURLcode Code) const
    {
        long answer = 0;
        curl_easy_getinfo(FHandle.get(), CURLINFO_RESPONSE_CODE, &answer);
        QString text = QString::fromUtf8(FError[0] ? FError : curl_easy_strerror(Code));
        if (answer > 0)
            text += QStringLiteral(" (%1)").arg(answer);
        throw Exception(QStringLiteral("{Ошибка FTP: %s}"), {text});
    }

private:
    Easy FHandle;
    QByteArray FUrl;
    QByteArray FUser;
    QByteArray FPassword;
    char FError[CURL_ERROR_SIZE];
};

// A count of 0 means end of file to libcurl. QFile's -1 has to become the abort code, as a cast to
// size_t would make it a huge count.
size_t ReadFromFile(char *Buffer, size_t Size, size_t Count, void *File)
{
    const qint64 n = static_cast<QFile *>(File)->read(Buffer, qint64(Size * Count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

size_t DiscardBody(char *, size_t Size, size_t Count, void *)
{
    return Size * Count;
}

// Whether the server has a file of that name: its size can be asked.
bool RemoteFileExists(const QString &Host, const QString &User, const QString &Password, const QString &RemoteName)
{
    FtpRequest request(Host, User, Password, RemoteName);
    request.Set(CURLOPT_NOBODY, 1L);
    const CURLcode code = request.Perform();
    if (code == CURLE_REMOTE_FILE_NOT_FOUND)
        return false;
    if (code != CURLE_OK)
        request.Fail(code);
    return true;
}

void DeleteRemoteFile(const QString &Host, const QString &User, const QString &Password, const QString &RemoteName)
{
    FtpRequest request(Host, User, Password, QString());
    const QByteArray command = "DELE " + RemoteName.toUtf8();
    // libcurl does not copy the list, so it has to outlive Perform.
    CommandList commands(curl_slist_append(nullptr, command.constData()));
    request.Set(CURLOPT_QUOTE, commands.get());
    request.Set(CURLOPT_NOBODY, 1L);
    request.Set(CURLOPT_WRITEFUNCTION, DiscardBody);
    // When the login or connection is what failed, RemoteFileExists runs into it again and raises
    // on its own; it returns false only for a missing file, and then the delete counts as done.
    const CURLcode code = request.Perform();
    // The server refuses to delete what is not there in the same words as
    // what it may not delete: only a file that is still there is a failure.
    if (code != CURLE_OK && RemoteFileExists(Host, User, Password, RemoteName))
        request.Fail(code);
}

} // namespace

void FTPStoreFile(const QString &Host, const QString &User, const QString &Password, const QString &FileName,
                  const QString &RemoteName)
{
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        throw Exception(QStringLiteral("{Ошибка FTP: %s}"), {QString::fromUtf8(curl_easy_strerror(initialised))});
    // Opened before the delete, so that an unreadable local file raises while the remote one is
    // still untouched.
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {FileName, file.errorString()});
    DeleteRemoteFile(Host, User, Password, RemoteName);
    FtpRequest request(Host, User, Password, RemoteName);
    request.Set(CURLOPT_UPLOAD, 1L);
    request.Set(CURLOPT_READFUNCTION, ReadFromFile);
    request.Set(CURLOPT_READDATA, &file);
    request.Set(CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    if (const CURLcode code = request.Perform(); code != CURLE_OK)
        request.Fail(code);
}
