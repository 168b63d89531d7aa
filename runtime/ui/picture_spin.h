// Internal to runtime/ui: its own sources (and their tests) include it, no other library.
// A spin box that shows and reads its value through a picture.
#pragma once

#include "runtime/base/picture.h"
#include "runtime/base/text.h"
#include "runtime/ui/window_impl.h"

#include <QLineEdit>
#include <QSpinBox>

namespace rt {

class PictureSpin : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    std::string picture;
    void Refresh() { lineEdit()->setText(textFromValue(value())); }

protected:
    QString textFromValue(int value) const override {
        if (picture.empty())
            return QSpinBox::textFromValue(value);
        return Q(std::string(Trim(Format(Value(value), picture))));
    }
    int valueFromText(const QString& text) const override {
        if (picture.empty())
            return QSpinBox::valueFromText(text);
        auto v = Deformat(S(text), picture);
        return v ? static_cast<int>(v->ToInt()) : value();
    }
    QValidator::State validate(QString& text, int&) const override {
        if (picture.empty()) {
            int pos = 0;
            return QSpinBox::validate(text, pos);
        }
        return Deformat(S(text), picture) ? QValidator::Acceptable : QValidator::Intermediate;
    }
};

} // namespace rt
