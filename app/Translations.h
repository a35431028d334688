#pragma once

#include <QString>

// The editor's language: English as written, or a translation built into
// the program (":/i18n/mapeditor_<lang>.qm"), with Qt's own texts (standard
// buttons and dialogs) in the same language when Qt's translations are
// installed. Chosen by the system's locale (LANG) unless the setting
// "View/language" names one; a change takes effect at the next start.
namespace translations
{

// "" (the system's language), "en" or a language with a translation ("ru").
QString Setting();
void SetSetting(const QString& language);
// The languages offered: code and name in that language.
struct Language
{
    const char* code;
    const char* name;
};
const Language* Offered(int& count);
// Installs the translators for the chosen language into the running
// application; returns the language now shown ("en" when English).
QString Install();

} // namespace translations
