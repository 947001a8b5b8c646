// Program entry: starts the application and its main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Inkweaver"));
  QApplication::setApplicationVersion(QStringLiteral(INKWEAVER_VERSION));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Inkweaver"));
  window.resize(1000, 700);
  window.show();
  return app.exec();
}
