/*
 * The About child window, built from its designer layout, re-enables its command on closing.
 */
#include "sobreform.h"

#include "ui_sobreform.h"

TSobreForm::TSobreForm(QWidget* parent)
    : common::ChildForm(parent), ui_(std::make_unique<Ui::TSobreForm>()) {
    ui_->setupUi(this);
}

TSobreForm::~TSobreForm() = default;

void TSobreForm::FormClose() { enableCommand(); }
