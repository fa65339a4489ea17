// What eslint checks in the web edition's JavaScript (js_check.py): its
// recommended rules, with each file's own globals, so that a name that is
// defined nowhere (a misspelt helper, a function the module does not
// export) is a fault.
import js from "@eslint/js";
import globals from "globals";

export default [
  js.configs.recommended,
  {
    rules: {eqeqeq: "error", "no-var": "error", "prefer-const": "error"}
  },
  {
    // The backend's library, run inside the loader: Emscripten's runtime,
    // the library's own $-helpers and the class names, and the C functions
    // the module exports to it.
    files: ["platform/web/library.js"],
    languageOptions: {
      sourceType: "script",
      globals: {
        ...globals.browser,
        mergeInto: "readonly",
        LibraryManager: "readonly",
        Asyncify: "readonly",
        UTF8ToString: "readonly",
        HEAPU8: "readonly",
        fibre: "readonly",
        fibreRepeated: "readonly",
        fibreCaption: "readonly",
        fibreClaim: "readonly",
        fibreTakeOver: "readonly",
        fibreWindows: "readonly",
        fibrePost: "readonly",
        CLASSES: "readonly",
        _web_key_pressed: "readonly",
        _web_key_released: "readonly",
        _web_keys_elsewhere: "readonly",
        _web_chosen_by: "readonly"
      }
    }
  },
  {
    files: ["platform/web/sw.js"],
    languageOptions: {sourceType: "script", globals: globals.serviceworker}
  },
  {
    // The page's own scripts, as js_check.py takes them out of index.html.
    files: ["platform/web/index.html.*.js"],
    languageOptions: {sourceType: "script", globals: globals.browser}
  },
  {
    files: ["tests/web/*.mjs"],
    languageOptions: {sourceType: "module", globals: globals.node}
  }
];
