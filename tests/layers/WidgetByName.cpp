// Must be refused in the lowest layer: a widget header by its class name.
#include <QWidget>
