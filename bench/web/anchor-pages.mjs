// The anchors the page's start is measured beside, in the same run: a bare HTML page with the start
// screen's text (no style, fonts or script), and a bare page whose click plays the same intro in a
// plain <video>. Written into a folder of their own, to be served the way the game's page is.
import { copyFileSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/** Writes index.html (the bare page) and video.html (the bare <video>) into a new folder; returns it. */
export function writeAnchorPages(gameDir) {
  const dir = mkdtempSync(join(tmpdir(), 'brindova-page-anchor-'));
  writeFileSync(join(dir, 'index.html'), `<!doctype html>
<html lang="ru"><head><meta charset="utf-8"><title>anchor</title></head>
<body><div class="start-screen"><h1>Brindova</h1><p>Игра на память:<br> запомните фигуры и ответьте на вопрос о&nbsp;них.</p>
<p>Нажмите сюда, коснитесь экрана или нажмите любую клавишу, чтобы начать.</p></div></body></html>
`);
  writeFileSync(join(dir, 'video.html'), `<!doctype html>
<html lang="ru"><head><meta charset="utf-8"><title>anchor</title><script src="video.js" defer></script></head>
<body><div class="start-screen" style="position:fixed;inset:0">Brindova</div><video width="743" height="575"></video></body></html>
`);
  writeFileSync(join(dir, 'video.js'), `document.querySelector('.start-screen').addEventListener('click', (event) => {
  event.currentTarget.remove();
  const video = document.querySelector('video');
  video.src = 'intro.webm';
  void video.play();
});
`);
  copyFileSync(join(gameDir, 'media/intro.webm'), join(dir, 'intro.webm'));
  return dir;
}
