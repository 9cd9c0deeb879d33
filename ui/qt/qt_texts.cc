#include "qt_texts.h"

#include "common/translation.h"

namespace cleavix {

QString ShownText(std::string_view text) {
    std::string shown = Translate(text);
    // A text of several lines that the catalog lacks as a whole is
    // translated line by line: the about box's version text puts the
    // build's version above a line the catalog knows.
    if (shown == text && text.find('\n') != std::string_view::npos) {
        shown.clear();
        for (size_t start = 0;;) {
            const size_t end = text.find('\n', start);
            shown += Translate(text.substr(start, end - start));
            if (end == std::string_view::npos) break;
            shown += '\n';
            start = end + 1;
        }
    }
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

QString UserText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace cleavix
