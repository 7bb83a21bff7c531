// Adds a link once the page has loaded: only a browser that runs scripts lists it.
document.addEventListener("DOMContentLoaded", function () {
  var a = document.createElement("a");
  a.href = "added-by-script.html";
  a.textContent = "A link added by a script";
  document.body.appendChild(a);
});
