// Lines drawn on the terminal below the texts and kept there, such as the
// bars of several links. Whoever writes texts to the same terminal erases
// the area first and draws it again after.
#pragma once

namespace zentrik::cli {

class StatusArea {
  public:
    virtual ~StatusArea() = default;
    // Takes the area off the screen, leaving the cursor where it began.
    virtual void Erase() = 0;
    // Draws the area where the cursor stands, or draws it again when
    // something in it changed.
    virtual void Draw() = 0;
};

}  // namespace zentrik::cli
