/*
 * Registers the bundled Liberation Sans files once and builds the window's fonts from that family.
 * The registration runs on the first call of any function here.
 */
#include "WindowFonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <stdexcept>

namespace brindova::WindowFonts {

namespace {

QString carriedFamily()
{
    // A static local set up once. If the lambda throws, the next call tries again, as C++ requires
    // for a failed static initialisation.
    static const QString family = [] {
        QString name;
        for (const char* file : {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (families.isEmpty())
                throw std::runtime_error(std::string("cannot load the font ") + file);
            // Both files are registered, and the family name kept is the one the last file
            // reports.
            name = families.first();
        }
        return name;
    }();
    return family;
}

} // namespace

void load()
{
    carriedFamily();
}

QFont sansSerif(int pixelSize, QFont::Weight weight)
{
    QFont font(carriedFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // The style hint steers Qt's fallback towards a sans-serif face wherever the family lacks a
    // glyph.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont dialog()
{
    return sansSerif(11, QFont::Normal);
}

} // namespace brindova::WindowFonts
