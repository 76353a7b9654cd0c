#include "chart/editors/axis_increment_dialog.h"
#include "chart/editors/axis_limit_dialog.h"
#include "platform/errors.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <gmock/gmock.h>

#include <cmath>

using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace chart::editors {
namespace {

TEST(IncrementText, DaysThenTheTimeOfDay)
{
    const std::pair<double, const char*> cases[] = {
        {0, "00:00:01"},     {-2, "00:00:01"},   {1.5, "1 12:00:00"},
        {1.0, "1"},          {0.25, "06:00:00"}, {2.25, "2 06:00:00"},
        {0.9999999999, "1"}, {400, "400"},       {1.0 / 86400, "00:00:01"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(CustomIncrementText(value), text) << value;
}

TEST(IncrementText, ReadsDaysAndTimes)
{
    const std::pair<const char*, double> cases[] = {
        {"2 06:00:00", 2.25}, {"3", 3}, {"12:00:00", 0.5}, {"12:00", 0.5}, {" 1 12:00:00 ", 1.5}, {"0.5", 0.5},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(ParseCustomIncrement(text), value) << text;
    // What is not finite is no number: it would never end the axis' step loops.
    for (const char* bad : {"abc", "inf", "nan", "INF 06:00:00", "2 6:00:00 AM", "2 xx", "1e999", ""})
        EXPECT_THROW(ParseCustomIncrement(bad), platform::EConvertError) << bad;
    for (double value : {0.25, 1.5, 3.0, 17.125})
        EXPECT_DOUBLE_EQ(ParseCustomIncrement(CustomIncrementText(value)), value);
}

TEST(IncrementText, ForALabel)
{
    EXPECT_EQ(GetIncrementText(false, true, 1234.5, "#,##0.###"), "1,234.5");
    EXPECT_EQ(GetIncrementText(false, false, 0.25, "0.0"), "0.3");
    EXPECT_EQ(GetIncrementText(true, true, 1.0, ""), "One Day");
    EXPECT_EQ(GetIncrementText(true, true, 1.0 / 24, ""), "One Hour");
    EXPECT_EQ(GetIncrementText(true, true, 0.3, ""), "07:12:00");
    EXPECT_EQ(GetIncrementText(true, false, 1.0, ""), "1");
    EXPECT_EQ(DateTimeStepNames[15], std::string("One Day"));
}

struct IncrementDialog : ::testing::Test {
    AxisIncrement dialog;
    support::ScriptedDialogs boxes;
};

TEST_F(IncrementDialog, ACustomTextOfDaysAndTimeOnADateTimeAxis)
{
    dialog.isDateTime = true;
    dialog.increment = 1;
    dialog.stepIndex = 15;
    dialog.exactDateTime = false;
    dialog.show();
    EXPECT_TRUE(dialog.CustomButton().isChecked());
    EXPECT_FALSE(dialog.Steps().isEnabled());
    EXPECT_FALSE(dialog.ExactBox().isEnabled());
    EXPECT_EQ(dialog.CustomEdit().text(), "1");
    EXPECT_EQ(dialog.CustomEdit().toolTip(), "Enter [Number of Days] [hh:mm:ss]");
    dialog.CustomEdit().setText("2 06:00:00");
    dialog.Confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.increment, 2.25);
    EXPECT_FALSE(dialog.exactDateTime);
}

TEST_F(IncrementDialog, AStandardStepAndBackToCustom)
{
    dialog.isDateTime = true;
    dialog.increment = 1;
    dialog.stepIndex = 15;
    dialog.exactDateTime = true;
    dialog.show();
    EXPECT_TRUE(dialog.StandardButton().isChecked());
    EXPECT_EQ(dialog.Steps().currentIndex(), 15);
    EXPECT_EQ(dialog.Steps().count(), 26);
    EXPECT_FALSE(dialog.CustomEdit().isEnabled());
    EXPECT_TRUE(dialog.CustomEdit().text().isEmpty());
    EXPECT_TRUE(dialog.ExactBox().isChecked());

    dialog.Steps().setCurrentIndex(11);
    emit dialog.Steps().activated(11);
    EXPECT_EQ(dialog.stepIndex, 11);
    dialog.ExactBox().click();
    EXPECT_TRUE(dialog.CustomButton().isChecked());
    EXPECT_FALSE(dialog.exactDateTime);
    EXPECT_TRUE(dialog.CustomEdit().isEnabled());
    EXPECT_EQ(dialog.CustomEdit().text(), "1");

    dialog.StandardButton().click();
    EXPECT_TRUE(dialog.exactDateTime);
    EXPECT_TRUE(dialog.ExactBox().isChecked());
    EXPECT_EQ(dialog.Steps().currentIndex(), 11);
    dialog.Confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.increment, 1.0 / 24);
}

TEST_F(IncrementDialog, ANumericAxisShowsOnlyTheNumber)
{
    dialog.increment = 0.5;
    dialog.show();
    EXPECT_FALSE(dialog.IncrementGroup().isVisible());
    EXPECT_FALSE(dialog.ExactBox().isVisible());
    EXPECT_EQ(dialog.CustomEdit().text(), "0.5");
    EXPECT_TRUE(dialog.CustomEdit().toolTip().isEmpty());
    dialog.CustomEdit().setText("2 06:00:00");
    dialog.Confirm();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.isVisible()) << "a bad text keeps the dialog open";
    EXPECT_THAT(boxes.Texts(), ElementsAre(StartsWith("Incorrect value. Reason: ")));
    dialog.CustomEdit().setText("NAN");
    dialog.Confirm();
    EXPECT_TRUE(dialog.isVisible());
    dialog.CustomEdit().setText("25");
    dialog.Confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.increment, 25);
}

TEST(LimitDialog, ATimeAloneBelowOneDay)
{
    AxisMaxMin dialog;
    dialog.isDateTime = true;
    dialog.maxMin = 0.75;
    dialog.show();
    EXPECT_FALSE(dialog.DateEdit().isVisible());
    EXPECT_EQ(dialog.TimeEdit().text(), "18:00:00");
    dialog.TimeEdit().setText("06:30");
    dialog.Confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.maxMin, 6.5 / 24);
}

TEST(LimitDialog, ADateAndATime)
{
    support::ScriptedDialogs boxes;
    AxisMaxMin dialog;
    dialog.isDateTime = true;
    dialog.maxMin = 46000.5;
    dialog.show();
    ASSERT_TRUE(dialog.DateEdit().isVisible());
    EXPECT_EQ(dialog.DateEdit().text(), "09/12/2025");
    EXPECT_EQ(dialog.TimeEdit().text(), "12:00:00");
    dialog.DateEdit().setText("31/02/2025");
    dialog.Confirm();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(boxes.Texts().size(), 1u);
    dialog.DateEdit().setText("10/12/2025");
    dialog.TimeEdit().setText("18:00:00");
    dialog.Confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.maxMin, 46001.75);
}

TEST(LimitDialog, ANumber)
{
    support::ScriptedDialogs boxes;
    AxisMaxMin dialog;
    dialog.maxMin = -12.5;
    dialog.show();
    EXPECT_EQ(dialog.DateLabel().text(), "Value:");
    EXPECT_EQ(dialog.DateEdit().text(), "-12.5");
    EXPECT_FALSE(dialog.TimeEdit().isVisible());
    dialog.DateEdit().setText("inf");
    dialog.Confirm();
    EXPECT_TRUE(dialog.isVisible());
    dialog.DateEdit().setText("1e3");
    dialog.Confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.maxMin, 1000);
}

} // namespace
} // namespace chart::editors
