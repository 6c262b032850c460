#pragma once
// The windows' font: "MS Sans Serif" 8 point where it exists, otherwise a
// condensed sans serif of about its width, so the fixed positions of the
// labels still leave room for their texts.
#include <QFont>
#include <QStringList>

namespace app {

inline QFont FonteJanela() {
  QFont f;
  f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed"),
                 QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Liberation Sans")});
  f.setStyleHint(QFont::SansSerif);
  f.setPointSize(8);
  return f;
}

}  // namespace app
