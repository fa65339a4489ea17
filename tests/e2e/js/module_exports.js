// [name, own] of each function that the loader has of the module's exports:
// own when it is the module's own WebAssembly function (the engine prints
// its source as native code), not a function of JavaScript around it.
/* global Module */
function moduleExports() {
  return JSON.stringify(
    Object.entries(Module.asm)
      .filter(([, f]) => typeof f === "function")
      .map(([n, f]) => [n, /\[native code\]/.test(Function.prototype.toString.call(f))])
  );
}
