<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Tesk Zelkrin</title>
<style>
  html, body { margin: 0; height: 100%; }
  body {
    background: linear-gradient(160deg, #1c2230 0%, #3a1f2b 100%);
    color: #f0e6d0;
    font-family: sans-serif;
    display: flex;
    flex-direction: column;
    align-items: center;
    justify-content: center;
  }
  h1 { font-size: 48px; letter-spacing: 6px; margin: 0; color: #f0a830; }
  p { font-size: 16px; }
</style>
</head>
<body>
<h1>TESK ZELKRIN</h1>
<p>Start the game with the buttons below.</p>
</body>
</html>
