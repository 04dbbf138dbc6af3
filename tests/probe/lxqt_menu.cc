// Prints the applications menu as LXQt's panel reads it, with libqtxdg's XdgMenu: one line per
// entry, tab-separated: the chain of submenu titles joined by '/', the entry's title, its
// desktop-file id, and the command that LXQt's launcher builds from it (expandExecString), its
// words joined by the two characters "\0".
#include <QCoreApplication>
#include <QDomElement>
#include <QTextStream>
#include <XdgDesktopFile>
#include <XdgMenu>
#include <cstdio>

namespace {

void Walk(const QDomElement& menu, const QString& path, QTextStream& out) {
  for (QDomElement e = menu.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    if (e.tagName() == QLatin1String("Menu")) {
      const QString title =
          e.attribute(QStringLiteral("title"), e.attribute(QStringLiteral("name")));
      Walk(e, path.isEmpty() ? title : path + QLatin1Char('/') + title, out);
    } else if (e.tagName() == QLatin1String("AppLink")) {
      XdgDesktopFile file;
      file.load(e.attribute(QStringLiteral("desktopFile")));
      out << path << '\t' << e.attribute(QStringLiteral("title")) << '\t'
          << e.attribute(QStringLiteral("id")) << '\t'
          << file.expandExecString().join(QStringLiteral("\\0")) << '\n';
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  XdgMenu menu;
  menu.setEnvironments(QStringList() << QStringLiteral("X-LXQT") << QStringLiteral("LXQt"));
  if (!menu.read(XdgMenu::getMenuFileName())) {
    std::fprintf(stderr, "lxqt_menu: %s\n", qPrintable(menu.errorString()));
    return 1;
  }
  QTextStream out(stdout);
  Walk(menu.xml().documentElement(), QString(), out);
  return 0;
}
