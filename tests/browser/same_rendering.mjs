// Checks that headless Chromium shows each page exactly as before it was
// compacted: the same visible text, scroll size, stylesheets as the CSS
// object model writes them, computed style and box of every element, and
// full-page screenshot, pixel for pixel.
//
//   node same_rendering.mjs [--report-only] [--best] SKARVEL STEP FOLDER...
//   node same_rendering.mjs --tree [--best] SKARVEL FOLDER SITE
//
// Every STEP-th page of each folder (by name) is copied to a work folder,
// compacted there with SKARVEL (which leaves the original beside it as its
// backup, so relative links resolve alike), and both are loaded from file://
// with JavaScript off, a 1024x768 viewport at scale 1, and no network. A
// difference in pixels alone is loaded again in fresh tabs and counts only
// if it comes back. Prints each page that differs and "N pages, M differ";
// exits 1 when any differs, unless --report-only is given (for the generated
// pages, where a few known differences remain). --best compacts at the best
// level. With --tree, FOLDER is copied whole, stylesheets and all, and the
// site in it, SITE, is compacted with -r; every page of the site is compared.
import { execFileSync } from "node:child_process";
import { copyFileSync, cpSync, mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { pathToFileURL } from "node:url";

import puppeteer from "puppeteer-core";

const args = process.argv.slice(2);
const flag = (name) => args[0] === name && args.shift() !== undefined;
const reportOnly = flag("--report-only");
const tree = flag("--tree");
const level = flag("--best") ? ["--best"] : [];
const [skarvel, stepText, ...folders] = args;
const step = tree ? 1 : Number(stepText);
if (!skarvel || !(step >= 1) || folders.length === 0) {
  console.error("usage: node same_rendering.mjs SKARVEL STEP FOLDER...");
  process.exit(2);
}

const work = mkdtempSync(join(tmpdir(), "skarvel-browser-"));
const names = [];
if (tree) {
  // The folder whole; the site's pages, as paths from the work folder.
  const [site] = folders;
  cpSync(stepText, work, { recursive: true });
  const pagesIn = (folder) =>
    readdirSync(join(work, folder), { withFileTypes: true }).flatMap((entry) => {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) return pagesIn(path);
      return /\.html?$/i.test(entry.name) ? [path] : [];
    });
  names.push(...pagesIn(site).sort());
  execFileSync(skarvel, ["-q", "-r", ...level, "--", site], { cwd: work });
}
for (const folder of tree ? [] : folders) {
  const pages = readdirSync(folder)
    .filter((name) => statSync(join(folder, name)).isFile())
    .sort();
  for (let i = 0; i < pages.length; i += step) {
    // One folder's name before each page's, so that two folders cannot clash.
    const name = `${names.length}-${pages[i]}`.replace(/[^A-Za-z0-9._-]/g, "_");
    const named = /\.(html?|xhtml)$/i.test(name) ? name : `${name}.html`;
    copyFileSync(join(folder, pages[i]), join(work, named));
    names.push(named);
  }
}
for (let i = 0; i < names.length && !tree; i += 200) {
  execFileSync(skarvel, ["-q", ...level, "--", ...names.slice(i, i + 200)], { cwd: work });
}

const browser = await puppeteer.launch({
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--font-render-hinting=none",
    "--force-device-scale-factor=1",
    "--hide-scrollbars",
  ],
});

// What a reader sees of the page at `file`, loaded in a fresh tab.
async function look(file, withPicture) {
  const tab = await browser.newPage();
  try {
    await tab.setJavaScriptEnabled(false);
    await tab.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
    await tab.setRequestInterception(true);
    tab.on("request", (request) =>
      request.url().startsWith("file:") ? request.continue() : request.abort(),
    );
    await tab.goto(pathToFileURL(file).href, { waitUntil: "load", timeout: 60000 });
    const seen = await tab.evaluate(() => {
      const root = document.documentElement;
      const boxes = [];
      for (const element of document.querySelectorAll("*")) {
        const box = element.getBoundingClientRect();
        boxes.push(
          `${element.localName} ${Math.round(box.x)},${Math.round(box.y)} ` +
            `${Math.round(box.width)}x${Math.round(box.height)}`,
        );
      }
      // Every rule of every stylesheet the page can read, as the CSS object
      // model writes it, grouping and nested rules walked; and every
      // element's computed style.
      const rules = [];
      const walk = (list, depth) => {
        for (const rule of list) {
          rules.push(`${depth} ${rule.cssText}`);
          if (rule.cssRules) walk(rule.cssRules, depth + 1);
        }
      };
      for (const sheet of document.styleSheets) {
        try {
          walk(sheet.cssRules, 0);
        } catch {
          rules.push(`unreadable ${sheet.href}`);  // another origin's
        }
      }
      const computed = [];
      for (const element of document.querySelectorAll("*")) {
        const style = getComputedStyle(element);
        let all = element.localName;
        for (let i = 0; i < style.length; i++) all += `;${style.getPropertyValue(style[i])}`;
        computed.push(all);
      }
      return {
        text: document.body ? document.body.innerText : root ? root.textContent : "",
        size: root ? `${root.scrollWidth}x${root.scrollHeight}` : "",
        rules,
        computed,
        boxes,
        width: root ? root.scrollWidth : 1024,
        height: root ? root.scrollHeight : 768,
      };
    });
    if (withPicture) {
      // Chromium takes no picture taller than 16,384 pixels; the text and
      // boxes are compared all the way down.
      const clip = { x: 0, y: 0, width: Math.max(1, Math.min(seen.width, 4096)),
                     height: Math.max(1, Math.min(seen.height, 16000)) };
      seen.picture = Buffer.from(
        await tab.screenshot({ clip, captureBeyondViewport: true, type: "png" }),
      );
    }
    return seen;
  } finally {
    await tab.close();
  }
}

// The first way in which the two looks differ, or null.
function difference(before, after) {
  if (before.text !== after.text) {
    let at = 0;
    while (before.text[at] === after.text[at]) at++;
    const around = (text) => JSON.stringify(text.slice(Math.max(0, at - 30), at + 30));
    return `visible text at ${at}: ${around(before.text)} became ${around(after.text)}`;
  }
  if (before.size !== after.size) return `scroll size ${before.size} became ${after.size}`;
  const rules = Math.max(before.rules.length, after.rules.length);
  for (let i = 0; i < rules; i++) {
    if (before.rules[i] !== after.rules[i]) {
      return `CSS rule ${i}: ${before.rules[i]} became ${after.rules[i]}`;
    }
  }
  const elements = Math.max(before.computed.length, after.computed.length);
  for (let i = 0; i < elements; i++) {
    if (before.computed[i] !== after.computed[i]) {
      const a = (before.computed[i] ?? "").split(";");
      const b = (after.computed[i] ?? "").split(";");
      let at = 0;
      while (a[at] === b[at]) at++;
      return `computed style of element ${i} (${a[0]}), value ${at}: ${a[at]} became ${b[at]}`;
    }
  }
  const count = Math.max(before.boxes.length, after.boxes.length);
  for (let i = 0; i < count; i++) {
    if (before.boxes[i] !== after.boxes[i]) {
      return `element ${i}: ${before.boxes[i]} became ${after.boxes[i]}`;
    }
  }
  if (before.picture && after.picture && !before.picture.equals(after.picture)) {
    return "the screenshots differ";
  }
  return null;
}

let differ = 0;
for (const name of names) {
  const original = join(work, dirname(name), `BackUp - ${basename(name)}`);
  const compacted = join(work, name);
  let found;
  try {
    statSync(original);
  } catch {
    continue;  // compacting changed nothing: no backup was needed to tell
  }
  try {
    const before = await look(original, true);
    found = difference(before, await look(compacted, true));
    if (found === "the screenshots differ") {
      found = difference(await look(original, true), await look(compacted, true));
    }
  } catch (error) {
    found = `could not be compared: ${error.message}`;
  }
  if (found) {
    differ++;
    console.log(`${name}: ${found}`);
  }
}
await browser.close();
rmSync(work, { recursive: true, force: true });
console.log(`${names.length} pages, ${differ} differ`);
process.exit(differ === 0 || reportOnly ? 0 : 1);
