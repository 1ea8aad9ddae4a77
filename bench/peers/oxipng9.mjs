// Runs oxipng 9 as the npm package @jsquash/oxipng ships it (WebAssembly, one
// thread): Debian has no oxipng, and oxipng's own releases are no npm package.
// That build keeps every chunk; what oxipng's --strip all keeps (the chunks
// that show the picture) is all this writes, like the other peers' runs.
// Usage: node bench/peers/oxipng9.mjs PEERS_DIR LEVEL IN OUT
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const [peersDir, level, input, output] = process.argv.slice(2);
if (!output) {
  process.stderr.write("usage: node oxipng9.mjs PEERS_DIR LEVEL IN OUT\n");
  process.exit(2);
}
const codec = join(peersDir, "node_modules/@jsquash/oxipng/codec/pkg");
const { initSync, optimise } = await import(pathToFileURL(join(codec, "squoosh_oxipng.js")).href);
initSync(readFileSync(join(codec, "squoosh_oxipng_bg.wasm")));
// No interlacing and no change under fully transparent pixels, as Tavlo by default.
const optimised = optimise(new Uint8Array(readFileSync(input)), Number(level), false, false);

// The chunks that show the picture: the critical ones (an upper-case first
// letter) and tRNS.
function pictureChunks(png) {
  const kept = [png.subarray(0, 8)];
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  for (let at = 8; at + 12 <= png.length; ) {
    const end = at + 12 + view.getUint32(at);
    const name = String.fromCharCode(...png.subarray(at + 4, at + 8));
    if (name[0] === name[0].toUpperCase() || name === "tRNS") kept.push(png.subarray(at, end));
    at = end;
  }
  return Buffer.concat(kept);
}
writeFileSync(output, pictureChunks(optimised));
