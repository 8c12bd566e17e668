#pragma once

#include <QLineEdit>

namespace r08::forms {

// Single-line edit for one decimal number. Focused it edits the plain number;
// unfocused it draws the number formatted (thousands separators optional).
// Separators follow the current QLocale. The text is the only store of the value.
class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double Value READ Value WRITE setValue)
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    // Horizontal alignment, focused and unfocused (set with setAlignment).
    Qt::Alignment Alignment() const { return alignment() & Qt::AlignHorizontal_Mask; }

    int Decimals() const { return m_decimals; }
    void setDecimals(int decimals);

    double MaxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }
    double MinValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }

    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    double Value() const;
    void setValue(double value);

    // The number as drawn without the focus.
    QString formattedText() const;

signals:
    void OnEnter(QObject* sender);
    // Raised when the focus leaves and the range check passes.
    void OnExit(QObject* sender);
    // Raised when the focus leaves with the value outside the range; without
    // a receiver the box beeps.
    void OnOutOfRange(QObject* sender);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString plainText(double value) const;
    bool typeCharacter(QChar ch);
    bool fits(const QString& text) const;

    int m_decimals = 2;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_showSeparator = true;
    bool m_selectOnClick = false;
};

} // namespace r08::forms
