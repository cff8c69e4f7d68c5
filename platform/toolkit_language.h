#pragma once

namespace platform {

// Gives Qt's own texts (the standard buttons "确定" and "取消", the edit menu of a text field) in
// the desktop's language, from Qt's translations where they are installed. Without them, or on
// a desktop in a language that has none, Qt's texts stay English.
void UseDesktopLanguageForToolkit();

} // namespace platform
