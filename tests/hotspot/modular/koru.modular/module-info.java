// A named module whose main class the launcher runs from the module path.
module koru.modular {}
