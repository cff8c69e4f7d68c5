#pragma once

#include <QStringList>

class QMimeData;

namespace platform {

inline constexpr int vbCFFiles = 15;
inline constexpr int vbDropEffectNone = 0;
inline constexpr int vbDropEffectCopy = 1;

// What a drag carries, seen the classic way: a list of files is one format among others. On
// Linux a file list is what file managers drag: a text/uri-list of file: addresses.
class DataObject {
public:
    explicit DataObject(const QMimeData* data) : data_(data) {}
    bool GetFormat(int format) const;
    // The full local paths of the files, in the order the drag gives them.
    QStringList Files() const;

private:
    const QMimeData* data_;
};

} // namespace platform
