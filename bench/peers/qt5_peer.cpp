// The Qt 5 peer of the demo's window for the start-up bench: a frameless 375 x 344 window with a
// label, a label whose text has a shadow (QGraphicsDropShadowEffect) and a button.
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.setFixedSize(375, 344);

  auto* title = new QLabel("Here is the Lyth Pack", &window);
  QFont font("serif", 20, QFont::Bold, true);
  title->setFont(font);
  auto* shadow = new QGraphicsDropShadowEffect(title);
  shadow->setBlurRadius(6);
  shadow->setOffset(3, 3);
  shadow->setColor(QColor(0, 0, 0, 150));
  title->setGraphicsEffect(shadow);
  title->move(16, 40);
  (new QLabel("Anti-Aliased", &window))->move(16, 120);
  auto* button = new QPushButton("OK", &window);
  button->move(280, 290);
  QObject::connect(button, &QPushButton::clicked, &window, &QWidget::close);
  window.show();
  return app.exec();
}
