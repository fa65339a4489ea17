// What eslint checks in the web edition's JavaScript (js_check.py): its
// recommended rules, with each file's own globals, so that a name that is
// defined nowhere (a misspelt helper, a function the module does not
// export) is a fault.
import fs from "node:fs";
import path from "node:path";
import {fileURLToPath} from "node:url";
import js from "@eslint/js";
import globals from "globals";

const project = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const read = name => fs.readFileSync(path.join(project, name), "utf8");
const named = (names, access) => Object.fromEntries([...new Set(names)].map(n => [n, access]));

// The library's own $-helpers, as it defines them (the keys of its object
// that start with $, less their __deps and __postset), which Emscripten
// puts into the loader as globals without the $...
const helpers = [...read("platform/web/library.js").matchAll(/^ {2}\$(\w+):/gm)]
  .map(m => m[1])
  .filter(n => !n.includes("__"));
// ...and the C functions the module exports to it, as the backend's C++
// keeps them (EMSCRIPTEN_KEEPALIVE), by the names the loader gives them.
const exported = fs
  .readdirSync(path.join(project, "platform/web"))
  .filter(n => n.endsWith(".cpp"))
  .flatMap(n => [...read("platform/web/" + n).matchAll(/EMSCRIPTEN_KEEPALIVE\s+[\w:*\s]+?\b(\w+)\s*\(/g)])
  .map(m => "_" + m[1]);

export default [
  js.configs.recommended,
  {
    rules: {eqeqeq: "error", "no-var": "error", "prefer-const": "error"}
  },
  {
    // The backend's library, run inside the loader: Emscripten's runtime,
    // the class names (written by the build from classes.json as the
    // library's $CLASSES), the library's own helpers and the C functions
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
        CLASSES: "readonly",
        // The main window's markup, which the build writes as a library
        // of its own (resources/window.py).
        fibreWindows: "readonly",
        ...named(helpers, "readonly"),
        ...named(exported, "readonly")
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
    // The end-to-end drivers' functions run in the page: one function a
    // file, which the driver calls there, so the function itself is used
    // nowhere in its file.
    files: ["tests/e2e/js/*.js"],
    languageOptions: {sourceType: "script", globals: globals.browser},
    rules: {"no-unused-vars": ["error", {vars: "local"}]}
  },
  {
    files: ["tests/web/*.mjs"],
    languageOptions: {sourceType: "module", globals: globals.node}
  }
];
