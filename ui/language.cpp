/*
 * Reads a language file into a map from key to text and answers lookups from it. Load reads the
 * file and leaves the parsing to LoadFromString, which replaces the stored texts only after the
 * whole document has parsed. One process-wide Language serves the free functions, and replacing
 * its contents through LoadLanguage or SetLanguage also refreshes the texts on show.
 */
#include "ui/language.h"

#include <QtCore/QFile>
#include <QtCore/QXmlStreamReader>

#include "ui/internal.h"

namespace pl::ui {

// Texts collect in a local map and are moved into place at the end, so a failure halfway leaves
// the old language complete.
bool Language::LoadFromString(const QString& xml, QString* error) {
    QXmlStreamReader r(xml);
    std::map<QString, QString, std::less<>> texts;
    QString name;
    bool sawRoot = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (!sawRoot) {
            if (r.name() != u"language") {
                r.raiseError(QStringLiteral("the root element is not <language>"));
                break;
            }
            sawRoot = true;
            name = r.attributes().value(QLatin1String("name")).toString();
            continue;
        }
        if (r.name() == u"text") {
            const QString key = r.attributes().value(QLatin1String("key")).toString();
            // A child element inside <text> is an error here and fails the whole load.
            const QString value = r.readElementText();
            if (r.hasError())
                break;
            if (key.isEmpty())
                continue;
            // When a key occurs twice, the later text wins.
            texts[key] = value;
        } else {
            // Skips the element with all it contains, so a <text> nested in an unknown element is
            // not loaded.
            r.skipCurrentElement();
        }
    }
    if (!r.hasError() && !sawRoot)
        r.raiseError(QStringLiteral("empty document"));
    if (r.hasError()) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(r.lineNumber()).arg(r.errorString());
        return false;
    }
    texts_ = std::move(texts);
    name_ = name;
    return true;
}

bool Language::Load(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return LoadFromString(QString::fromUtf8(f.readAll()), error);
}

bool Language::Has(QStringView key) const {
    return texts_.find(key) != texts_.end();
}

QString Language::Text(QStringView key) const {
    if (key.isEmpty())
        return {};
    auto it = texts_.find(key);
    if (it == texts_.end())
        return QLatin1Char('[') + key.toString() + QLatin1Char(']');
    return it->second;
}

std::string Language::GetText(std::string_view key) const {
    return Text(QString::fromUtf8(key.data(), qsizetype(key.size()))).toStdString();
}

std::vector<QString> Language::Keys() const {
    std::vector<QString> keys;
    keys.reserve(texts_.size());
    for (const auto& [k, v] : texts_)
        keys.push_back(k);
    return keys;
}

// SetLanguage assigns into this same object, so references to it stay valid across a language
// change.
Language& CurrentLanguage() {
    static Language language;
    return language;
}

bool LoadLanguage(const QString& path) {
    if (!CurrentLanguage().Load(path))
        return false;
    detail::RefreshAllTexts();
    return true;
}

void SetLanguage(Language language) {
    CurrentLanguage() = std::move(language);
    detail::RefreshAllTexts();
}

QString GetText(QStringView key) {
    return CurrentLanguage().Text(key);
}

} // namespace pl::ui
