/*
 * Reads a drag's data the classic way: the files format exists only when the drag carries
 * addresses and each one is a local file, and Files turns those addresses into paths.
 */
#include "platform/data_object.h"

#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace platform {

bool DataObject::GetFormat(int format) const {
    if (format != vbCFFiles || !data_ || !data_->hasUrls())
        return false;
    const QList<QUrl> urls = data_->urls();
    return std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

QStringList DataObject::Files() const {
    QStringList paths;
    // Empty when the files format is absent, so no non-local address ever becomes a path.
    if (!GetFormat(vbCFFiles))
        return paths;
    const QList<QUrl> urls = data_->urls();
    paths.reserve(urls.size());
    for (const QUrl& url : urls)
        paths.append(url.toLocalFile());
    return paths;
}

} // namespace platform
