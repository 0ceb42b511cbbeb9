#include "util/Paths.h"

#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/MessageTexts.h"
#include "util/Text.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {

constexpr qint64 kMaxDownloadSize = 512LL * 1024 * 1024;
constexpr int kStallTimeoutMs = 30000; // a server that stops sending ends the download
constexpr qint64 kBlockSize = 64 * 1024;

// The proxies the desktop is configured with (http_proxy, no_proxy...).
class SystemProxyFactory : public QNetworkProxyFactory {
public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override { return systemProxyForQuery(query); }
};

int StatusOf(const QNetworkReply &reply) { return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
bool IsSuccessStatus(const QNetworkReply &reply) { return StatusOf(reply) / 100 == 2; }
// A redirection that the manager follows by itself decides nothing yet.
bool IsRedirection(const QNetworkReply &reply) { return StatusOf(reply) / 100 == 3; }

// Reads the reply into the file; a status other than 2xx stops it before anything is written.
// Returns false for answers that are no success; raises for failures of the transfer itself.
bool Transfer(const QUrl &url, const QString &filePath, PlatformFiles::TFileWriter &file,
              const DownloadProgress *progress) {
  QNetworkAccessManager manager;
  manager.setProxyFactory(new SystemProxyFactory);
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Velmora"));
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  request.setRawHeader("Cache-Control", "no-cache"); // a fresh copy, also from proxies
  request.setRawHeader("Pragma", "no-cache");
  request.setTransferTimeout(kStallTimeoutMs);

  std::unique_ptr<QNetworkReply> reply(manager.get(request));
  qint64 received = 0;
  bool refused = false; // not a success answer
  bool tooLarge = false;
  bool headerSeen = false; // a success answer began: later failures are read failures
  bool cancelled = false;
  QString writeError;

  // Whether the answer so far lets content be written; refuses anything but a success.
  auto accepted = [&] {
    if (refused || tooLarge || !writeError.isEmpty() || IsRedirection(*reply))
      return false;
    if (!IsSuccessStatus(*reply)) {
      refused = true;
      reply->abort();
      return false;
    }
    headerSeen = true;
    return true;
  };

  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
    if (accepted() && reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxDownloadSize) {
      tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
    if (IsRedirection(*reply)) {
      reply->readAll(); // the body of a redirection is no content
      return;
    }
    if (!accepted())
      return;
    while (reply->bytesAvailable() > 0) {
      const QByteArray block = reply->read(kBlockSize);
      received += block.size();
      if (received > kMaxDownloadSize) {
        tooLarge = true;
        reply->abort();
        return;
      }
      if (!file.Write(block)) {
        writeError = file.Reason();
        reply->abort();
        return;
      }
      if (progress) {
        if (progress->onProgress) {
          const QVariant total = reply->header(QNetworkRequest::ContentLengthHeader);
          progress->onProgress(received, total.isValid() ? total.toLongLong() : -1);
        }
        if (progress->cancelled && progress->cancelled()) {
          cancelled = true;
          reply->abort();
          return;
        }
      }
    }
  });
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished())
    loop.exec(); // other handlers run meanwhile, as while typing

  if (!writeError.isEmpty())
    throw EFileError(MessageTexts::Format("LNGFileCannotBeWritten", {filePath, writeError}));
  if (tooLarge)
    throw Exception(MessageTexts::Format("LNGDownloadTooLarge",
                                         {url.toDisplayString(), QString::number(kMaxDownloadSize / (1024 * 1024))}));
  if (refused || cancelled)
    return false;
  if (reply->error() != QNetworkReply::NoError) {
    if (!headerSeen) { // no connection, no answer
      if (progress && progress->noConnection)
        progress->noConnection(reply->errorString());
      return false;
    }
    throw Exception(MessageTexts::Format("LNGDownloadBrokeOff", {url.toDisplayString(), reply->errorString()}));
  }
  // Qt does not always report a connection closed before the announced length as an error.
  const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
  // (A compressed answer announces its compressed length; the bytes read are decompressed.)
  const bool compressed = !reply->rawHeader("Content-Encoding").isEmpty();
  if (headerSeen && !compressed && announced.isValid() && announced.toLongLong() != received)
    throw Exception(MessageTexts::Format("LNGDownloadIncomplete", {url.toDisplayString(), QString::number(received),
                                                                   QString::number(announced.toLongLong())}));
  return IsSuccessStatus(*reply) && received > 0;
}

} // namespace

bool DownloadURLToFile(const QString &url, const QString &filePath) {
  return DownloadURLToFile(url, filePath, DownloadProgress());
}

bool DownloadURLToFile(const QString &url, const QString &filePath, const DownloadProgress &progress) {
  const QUrl address(url, QUrl::TolerantMode);
  const QString scheme = address.scheme().toLower();
  if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return false;
  try {
    // The download lands in a sibling temporary file that replaces the target only when complete.
    PlatformFiles::TFileWriter file(filePath);
    if (!file.Open()) {
      if (progress.cannotCreate) {
        progress.cannotCreate();
        return false;
      }
      throw EFileError(MessageTexts::Format("LNGFileCannotBeCreated", {filePath, file.Reason()}));
    }
    if (!Transfer(address, filePath, file, &progress))
      return false; // the temporary file goes with `file`
    if (!file.Commit())
      throw EFileError(MessageTexts::Format("LNGFileCannotBeWritten", {filePath, file.Reason()}));
    return true;
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
    return false;
  }
}
