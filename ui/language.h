#pragma once
// The language file (Language/lan.xml):
//   <language name="English">
//     <text key="ok_text">OK</text>
//     ...
//   </language>
// A key that the file lacks shows as "[key]", so a missing text is visible, never blank.
#include "platform/text_lookup.h"
#include <QtCore/QString>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pl::ui {

class Language : public pl::ITextLookup {
  public:
    // Replaces the loaded texts; false (and the old texts kept) when the file cannot be read or
    // is not a language file. error, when given, receives the reason.
    bool Load(const QString& path, QString* error = nullptr);
    // Parses a document already in memory (tests, embedded defaults).
    bool LoadFromString(const QString& xml, QString* error = nullptr);

    bool Has(QStringView key) const;
    // The text of the key; "[key]" when it is missing; "" for an empty key.
    QString Text(QStringView key) const;
    std::string GetText(std::string_view key) const override; // UTF-8, same rules
    std::vector<QString> Keys() const;
    QString Name() const { return name_; }

  private:
    std::map<QString, QString, std::less<>> texts_;
    QString name_;
};

// The program's language, used by every control with lookup on.
Language& CurrentLanguage();
// Loads the language file into CurrentLanguage() and refreshes every shown control text.
bool LoadLanguage(const QString& path);
// Makes an already loaded language the current one, as LoadLanguage does with a file.
void SetLanguage(Language language);
// Shortcut for CurrentLanguage().Text(key).
QString GetText(QStringView key);

} // namespace pl::ui
