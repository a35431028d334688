/*
 * Keeps the language choice in the settings and, at start, turns it into installed translators.
 * Saving a choice only writes the setting; the translators are picked when Install reads it.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace translations
{

namespace
{

const char* const SettingKey = "View/language";
// Each in its own language, so a user who cannot read the current one
// still finds theirs.
const Language Languages[] = {{"en", "English"}, {"ru", "Русский"}};

} // namespace

QString Setting()
{
    return QSettings().value(SettingKey).toString();
}

void SetSetting(const QString& language)
{
    // No choice is stored as no key, which reads back as "" and so means the system's locale.
    if (language.isEmpty())
        QSettings().remove(SettingKey);
    else
        QSettings().setValue(SettingKey, language);
}

const Language* Offered(int& count)
{
    count = static_cast<int>(std::size(Languages));
    return Languages;
}

QString Install()
{
    const QString chosen = Setting();
    const QLocale locale = chosen.isEmpty() ? QLocale::system() : QLocale(chosen);
    // Parented to the application object, which must therefore exist before this call.
    auto* own = new QTranslator(QCoreApplication::instance());
    // English is the text as written: no translator for it.
    if (locale.language() == QLocale::English || !own->load(locale, QStringLiteral("mapeditor"), QStringLiteral("_"),
                                                            QStringLiteral(":/i18n")))
    {
        delete own;
        return QStringLiteral("en");
    }
    QCoreApplication::installTranslator(own);
    // Qt's own texts are optional: if they fail to load, the editor's translation stays installed.
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // Cuts a country off the file's language: "ru_RU" gives "ru".
    return own->language().section(QLatin1Char('_'), 0, 0);
}

} // namespace translations
