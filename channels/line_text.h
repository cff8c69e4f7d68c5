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
          // Like QString::fromUtf8, which the line's other parts are decoded with: a byte-order
          // mark that starts the decoded text is dropped.
          utf8_(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless),
          gb18030_(encoding == Gb18030 ? "GB18030" : "UTF-8", QStringDecoder::Flag::Stateless) {}

    QString operator()(QByteArrayView bytes) const {
        if (encoding_ == Utf8 || !gb18030_.isValid())
            return QString::fromUtf8(bytes);
        return gb18030_.decode(bytes);
    }

    // Decodes to the end of `text` in place, without a string of its own in between.
    void appendTo(QString& text, QByteArrayView bytes) const {
        QStringDecoder& decoder = encoding_ == Utf8 || !gb18030_.isValid() ? utf8_ : gb18030_;
        const qsizetype start = text.size();
        text.resize(start + decoder.requiredSpace(bytes.size()));
        QChar* end = decoder.appendToBuffer(text.data() + start, bytes);
        text.resize(end - text.constData());
    }

private:
    Encoding encoding_;
    mutable QStringDecoder utf8_;
    mutable QStringDecoder gb18030_;
};

} // namespace channels
