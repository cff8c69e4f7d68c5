#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace channels {

// Decodes one line of a playlist. Lists made for this program's Chinese users were long saved in
// GB18030 rather than UTF-8; a file that is not valid UTF-8 is read that way.
class LineText {
public:
    enum Encoding { Utf8, Gb18030 };
    explicit LineText(Encoding encoding)
        : encoding_(encoding),
          gb18030_(encoding == Gb18030 ? "GB18030" : "UTF-8", QStringDecoder::Flag::Stateless) {}

    QString operator()(QByteArrayView bytes) const {
        if (encoding_ == Utf8 || !gb18030_.isValid())
            return QString::fromUtf8(bytes);
        return gb18030_.decode(bytes);
    }

private:
    Encoding encoding_;
    mutable QStringDecoder gb18030_;
};

} // namespace channels
