// The channel mode editor's dialogs driven through their controls: OK sends one MODE line
// with only the changes, the lists fill from the server and "&Remove" asks again, and the
// advanced dialog reads its fields back or keeps the model as it was.
#include "conversation/core/chanmodesmodel.h"
#include "conversation/support/conversationtest.h"
#include "conversation/widgets/tadvchanmodes.h"
#include "conversation/widgets/tchanmodes.h"
#include "server/widgets/shots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Holds a channel window, the model working on it and the dialog working on the model. Tests
// change the controls and then look at what the engine sent.
class ChanModesView : public ConversationTest
{
protected:
    void open()
    {
        win = channelWindow();
        // The starting state that the expected MODE lines are measured against: +n, +t and a limit
        // of 40 are on, the other modes are off.
        win->SetModeFlag('n', true);
        win->SetModeFlag('t', true);
        win->SetModeFlag('l', true);
        win->UserLimit = 40;
        // Two topics in a row, so that the topic box has an older one to choose. They are listed
        // oldest first, with the newest selected.
        win->SetTopicText("Old topic");
        win->SetTopicText("Welcome to #chat");
        model = std::make_unique<ChanModesModel>(*win);
        ASSERT_TRUE(model->Open());
        // Drops what joining the channel and opening the model sent, so the tests see just what
        // their own clicks cause.
        fake->takeSent();
        dialog = std::make_unique<TChanModes>(*model);
        // Collects the error texts, so a test can compare the wording and can tell that no error
        // came.
        dialog->ShowError = [this](const QString &text) { errors.append(text); };
        dialog->show();
    }

    void TearDown() override
    {
        // Taken down in reverse order: the dialog refers to the model, and the model refers to the
        // window.
        dialog.reset();
        model.reset();
        win.reset();
        ConversationTest::TearDown();
    }

    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    std::unique_ptr<Tchatwin> win;
    std::unique_ptr<ChanModesModel> model;
    std::unique_ptr<TChanModes> dialog;
    QStringList errors;
};

TEST_F(ChanModesView, CaptionsOfTheForm)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), "Channel Modes [#chat]");
    QStringList boxes;
    for (QCheckBox *box :
         {dialog->ct, dialog->cn, dialog->ci, dialog->cm, dialog->ck, dialog->cl, dialog->cp, dialog->cs})
        boxes << box->text();
    EXPECT_EQ(boxes, (QStringList{"Topic set only by ops (+t)", "No external messages (+n)",
                                  "On invitation only (+i)", "Moderated (+m)", "Key (+k):", "Limit (+l)",
                                  "Private (+p)", "Secret (+s)"}));
    QStringList buttons;
    for (QPushButton *b : dialog->PageButtons)
        buttons << b->text();
    for (QPushButton *b : {dialog->OkBtn, dialog->CanBtn, dialog->Button1, dialog->RemoveButtons[0]})
        buttons << b->text();
    EXPECT_EQ(buttons, (QStringList{"Active Bans", "Exceptions", "Invites", "&OK", "&Cancel", "&Advanced",
                                    "&Remove"}));
    // These three are the modes set in open(), so the boxes must show the state of the window from
    // the start.
    EXPECT_TRUE(dialog->ct->isChecked() && dialog->cn->isChecked() && dialog->cl->isChecked());
    EXPECT_FALSE(dialog->cm->isChecked());
    EXPECT_EQ(dialog->Limit->text(), "40");
    EXPECT_EQ(dialog->Topics->currentText(), "Welcome to #chat");
    EXPECT_EQ(dialog->Topics->count(), 2);

    // Added after the checks, so that the saved picture shows a ban list with entries.
    model->AddListEntry('b', "*!*@spam.example");
    model->AddListEntry('b', "troll!*@*");
    dialog->resize(dialog->sizeHint());
    saveShot(*dialog, QStringLiteral("chan_modes"));
}

TEST_F(ChanModesView, OkSendsExactlyOneModeLineWithTheChanges)
{
    open();
    // +t is on from open(), so this click clears it. The two boxes after it are switched on, which
    // makes "-t+mk", and the key follows as the parameter. The unchanged +n and +l must not
    // appear.
    click(dialog->ct);
    click(dialog->cm);
    click(dialog->ck);
    dialog->KeyStr->setText(QStringLiteral("sesame"));
    click(dialog->OkBtn);
    EXPECT_THAT(fake->takeSent(), ElementsAre("MODE #chat -t+mk sesame"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ChanModesView, OkWithoutChangesSendsNothing)
{
    open();
    // Two clicks bring the box back to its first state. The changes come from comparing with the
    // channel, not from counting clicks, so nothing is left to send.
    click(dialog->cm);
    click(dialog->cm);
    click(dialog->OkBtn);
    EXPECT_THAT(fake->takeSent(), IsEmpty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(ChanModesView, TopicAndModesGoAsTwoLines)
{
    open();
    click(dialog->cs);
    // Index 0 is the older topic; choosing it differs from the current one and so adds the TOPIC
    // line behind the MODE line.
    dialog->Topics->setCurrentIndex(0);
    click(dialog->OkBtn);
    EXPECT_THAT(fake->takeSent(), ElementsAre("MODE #chat +s", "TOPIC #chat :Old topic"));
}

// Switching one box on clears the other, in both directions; clearing both first is not needed.
TEST_F(ChanModesView, PrivateAndSecretBoxesExcludeEachOther)
{
    open();
    click(dialog->cp);
    click(dialog->cs);
    EXPECT_FALSE(dialog->cp->isChecked());
    EXPECT_TRUE(dialog->cs->isChecked());
    click(dialog->cp);
    EXPECT_FALSE(dialog->cs->isChecked());
}

// One bad field stops the whole OK: the valid change to +m is not sent either, and the dialog
// stays open so that the text can be corrected.
TEST_F(ChanModesView, ALimitThatIsNotANumberKeepsTheDialogOpen)
{
    open();
    dialog->Limit->setText(QStringLiteral("x9"));
    click(dialog->cm);
    click(dialog->OkBtn);
    EXPECT_EQ(errors, QStringList{"'x9' is not a valid integer value"});
    EXPECT_THAT(fake->takeSent(), IsEmpty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ChanModesView, ListsFillAndRemoveAsksAgain)
{
    open();
    // The entries arrive while the dialog is open, and the letter decides the list: 'b' goes to
    // the bans, 'e' to the exceptions.
    model->AddListEntry('b', "*!*@host");
    model->AddListEntry('e', "*!*@friend");
    ASSERT_EQ(dialog->BanList->count(), 1);
    EXPECT_EQ(dialog->BanList->item(0)->text(), "*!*@host");
    EXPECT_EQ(dialog->ExceptionList->count(), 1);

    // Without a selected row the button does nothing; in particular it must not ask for the list
    // again.
    click(dialog->RemoveButtons[0]);
    EXPECT_THAT(fake->takeSent(), IsEmpty()) << "nothing selected";

    dialog->BanList->setCurrentRow(0);
    click(dialog->RemoveButtons[0]);
    // The first line removes the mask and the second asks for the list anew. The box is empty
    // afterwards, as the entries come back only with the answer of the server.
    EXPECT_THAT(fake->takeSent(), ElementsAre("MODE #chat -b *!*@host", "MODE #chat +b"));
    EXPECT_EQ(dialog->BanList->count(), 0);

    // The index is the same for the page, its button and its Remove button: 0 for bans, 1 for
    // exceptions.
    click(dialog->PageButtons[1]);
    EXPECT_EQ(dialog->ModePages->currentIndex(), 1);
    dialog->ExceptionList->setCurrentRow(0);
    click(dialog->RemoveButtons[1]);
    EXPECT_THAT(fake->takeSent(), ElementsAre("MODE #chat -e *!*@friend", "MODE #chat +e"));
}

TEST_F(ChanModesView, AdvancedFieldsReachTheModeLine)
{
    open();
    std::unique_ptr<TAdvChanModes> advanced;
    // Shows the advanced dialog and returns at once, so the test can go on to work its controls.
    // The dialog is kept in a local variable, which ends before TearDown frees the model it refers
    // to.
    dialog->RunAdvanced = [&](ChanModesModel &m) {
        advanced = std::make_unique<TAdvChanModes>(m);
        advanced->ShowError = [this](const QString &text) { errors.append(text); };
        advanced->show();
    };
    click(dialog->Button1);
    ASSERT_TRUE(advanced);
    EXPECT_EQ(advanced->windowTitle(), "Advanced Channel Modes");
    EXPECT_EQ(advanced->FloodBox->text(), "Enable channel flooding protection (+f)");
    EXPECT_EQ(advanced->Rules[FloodRules::Joins].apply->text(), "Apply join rule [##j]");
    // Text rules have no field for minutes, so the pointer is null and has to be checked before
    // use.
    EXPECT_EQ(advanced->Rules[FloodRules::Texts].minutes, nullptr);
    EXPECT_EQ(advanced->Rules[FloodRules::Joins].count->text(), "10");
    EXPECT_EQ(advanced->Seconds->text(), "30");
    advanced->resize(advanced->sizeHint());
    saveShot(*advanced, QStringLiteral("adv_chan_modes"));

    click(advanced->FloodBox);
    // This box is the R in the "+fR" expected at the end; the flood box above gives the f.
    click(advanced->ModeBoxes[0]);
    // Default rules, which is what the model must still hold after the failed OK.
    FloodRules expected;
    // The join row with count 5, action 1 and 10 minutes becomes "5j#R10", and the 20 seconds are
    // put behind the brackets: "[5j#R10]:20".
    TAdvChanModes::RuleRow &joins = advanced->Rules[FloodRules::Joins];
    click(joins.apply);
    joins.count->setText(QStringLiteral("5"));
    joins.action->setCurrentIndex(1);
    joins.minutes->setText(QStringLiteral("10"));
    advanced->Seconds->setText(QStringLiteral("20"));

    // A field that is not a number: the conversion error, and the model keeps its rules.
    advanced->Rules[FloodRules::Ctcps].count->setText(QStringLiteral("ten"));
    // The join row is valid, but the bad count in another row keeps it out of the model too:
    // either the fields are taken over together or none is.
    advanced->OkBtn->click();
    EXPECT_EQ(errors, QStringList{"'ten' is not a valid integer value"});
    EXPECT_EQ(model->Flood, expected);
    EXPECT_FALSE(model->FloodEnabled());
    // The same dialog can be used again after the error; with the field corrected, OK takes the
    // rules over.
    advanced->Rules[FloodRules::Ctcps].count->setText(QStringLiteral("10"));
    advanced->OkBtn->click();
    EXPECT_TRUE(model->FloodEnabled());

    // The advanced dialog only changes the model. The MODE line is sent by the OK of the main
    // dialog, which also puts the rule into the window.
    click(dialog->OkBtn);
    EXPECT_THAT(fake->takeSent(), ElementsAre("MODE #chat +fR [5j#R10]:20"));
    EXPECT_EQ(win->FloodRule, "[5j#R10]:20");
}

TEST_F(ChanModesView, OkAfterTheChannelWindowWentClosesQuietly)
{
    open();
    click(dialog->cm);
    // Destroys the channel window under an open dialog. OK then has nothing to work on, so the
    // dialog closes as rejected in spite of the changed box.
    win.reset();
    click(dialog->OkBtn);
    EXPECT_THAT(fake->takeSent(), IsEmpty());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ChanModesView, CancelInTheAdvancedDialogKeepsTheFields)
{
    open();
    // A local object, so it is gone before TearDown destroys the model it was built on.
    TAdvChanModes advanced(*model);
    click(advanced.FloodBox);
    advanced.Rules[FloodRules::Nicks].apply->setChecked(true);
    // Both changes were made in the controls alone; Cancel must not write them to the model.
    advanced.CanBtn->click();
    EXPECT_FALSE(model->FloodEnabled());
    EXPECT_FALSE(model->Flood.Rules[FloodRules::Nicks].Enabled);
}

} // namespace
} // namespace kivo::test
