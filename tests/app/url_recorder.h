#pragma once
// Takes the place of the desktop's URL opener in tests: records what would have been opened.
#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <vector>

namespace pl::test {

class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    std::vector<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

} // namespace pl::test
