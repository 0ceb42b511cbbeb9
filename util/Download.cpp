#include "util/Paths.h"

#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "util/Text.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrl>

#include <memory>

namespace {

constexpr qint64 kMaxDownloadSize = 512LL * 1024 * 1024;
constexpr int kStallTimeoutMs = 30000; // a server that stops sending ends the download
constexpr qint64 kBlockSize = 64 * 1024;

// The proxies the desktop is configured with (http_proxy, no_proxy...).
class SystemProxyFactory : public QNetworkProxyFactory {
public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override {
    return systemProxyForQuery(query);
  }
};

int StatusOf(const QNetworkReply &reply) {
  return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}
bool IsSuccessStatus(const QNetworkReply &reply) { return StatusOf(reply) / 100 == 2; }
// A redirection that the manager follows by itself decides nothing yet.
bool IsRedirection(const QNetworkReply &reply) { return StatusOf(reply) / 100 == 3; }

// Reads the reply into the file; a status other than 2xx stops it before anything is written.
// Returns false for answers that are no success; raises for failures of the transfer itself.
bool Transfer(const QUrl &url, QSaveFile &file, const DownloadProgress *progress) {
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
  bool refused = false;   // not a success answer
  bool tooLarge = false;
  bool headerSeen = false; // a success answer began: later failures are read failures
  bool cancelled = false;
  QString writeError;

  // Whether the answer so far lets content be written; refuses anything but a success.
  auto accepted = [&] {
    if (refused || tooLarge || !writeError.isEmpty() || IsRedirection(*reply)) return false;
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
    if (accepted() &&
        reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxDownloadSize) {
      tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
    if (IsRedirection(*reply)) {
      reply->readAll(); // the body of a redirection is no content
      return;
    }
    if (!accepted()) return;
    while (reply->bytesAvailable() > 0) {
      const QByteArray block = reply->read(kBlockSize);
      received += block.size();
      if (received > kMaxDownloadSize) {
        tooLarge = true;
        reply->abort();
        return;
      }
      if (file.write(block) != block.size()) {
        writeError = file.errorString();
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
  if (!reply->isFinished()) loop.exec(); // other handlers run meanwhile, as while typing

  if (!writeError.isEmpty())
    throw EFileError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                         .arg(file.fileName(), writeError));
  if (tooLarge)
    throw Exception(QStringLiteral("Der Download von %1 ist größer als %2 MB.")
                        .arg(url.toDisplayString())
                        .arg(kMaxDownloadSize / (1024 * 1024)));
  if (refused || cancelled) return false;
  if (reply->error() != QNetworkReply::NoError) {
    if (!headerSeen) { // no connection, no answer
      if (progress && progress->noConnection) progress->noConnection(reply->errorString());
      return false;
    }
    throw Exception(QStringLiteral("Der Download von %1 brach ab: %2")
                        .arg(url.toDisplayString(), reply->errorString()));
  }
  // Qt does not always report a connection closed before the announced length as an error.
  const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
  // (A compressed answer announces its compressed length; the bytes read are decompressed.)
  const bool compressed = !reply->rawHeader("Content-Encoding").isEmpty();
  if (headerSeen && !compressed && announced.isValid() && announced.toLongLong() != received)
    throw Exception(QStringLiteral("Der Download von %1 brach ab: %2 von %3 Bytes empfangen.")
                        .arg(url.toDisplayString())
                        .arg(received)
                        .arg(announced.toLongLong()));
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
    QSaveFile file(filePath);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) && progress.cannotCreate) {
      progress.cannotCreate();
      return false;
    }
    if (!file.isOpen())
      throw EFileError(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: %2")
                           .arg(filePath, PlatformFiles::FileErrorReason(filePath, file)));
    if (!Transfer(address, file, &progress)) return false; // the temporary file goes with `file`
    if (!file.commit())
      throw EFileError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                           .arg(filePath, PlatformFiles::FileErrorReason(filePath, file)));
    return true;
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
    return false;
  }
}
