#pragma once
// How wide a window has to be for its title bar to show the title whole: the title in the bold
// application font, beside the window icon and the title bar's buttons.
class QWidget;

int CaptionWidth(const QWidget *window);
