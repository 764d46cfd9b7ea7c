/*
 * Keeps the whole stylesheet inside the program as one string constant, so it needs no file at run
 * time. The rules go from bare elements to shared parts such as cards, buttons and rows, and then
 * to the pieces of particular pages. Later rules refine earlier ones, and several win only because
 * they come later with equal weight, so moving a rule can change how a page looks. Colours and
 * sizes are written out where they are used, so a change of palette has to be made in many places.
 */
#pragma once
// The style sheet of the social network's pages, in the game's look: a deep
// blue-to-violet backdrop, white rounded cards, chunky buttons with a darker
// lower edge, Quicksand text.
namespace qs {

inline constexpr const char* kSocialCss = R"css(
*{box-sizing:border-box}
body{margin:0;min-height:100vh;font-family:Quicksand,Lato,sans-serif;font-weight:500;color:#2b2d5c;
 background:linear-gradient(160deg,#5b7fe0 0%,#3f4fb8 45%,#4a2c91 100%) fixed}
a{color:#3f4fb8}
.top{display:flex;align-items:center;gap:18px;padding:14px 28px;background:rgba(20,22,70,.35);color:#fff}
.brand{font-weight:700;font-size:28px;letter-spacing:.5px;color:#fff;text-decoration:none;margin-right:auto}
.brand span{color:#ffd34e}
.top nav{display:flex;gap:8px;flex-wrap:wrap}
.top nav a{color:#fff;text-decoration:none;font-weight:700;padding:8px 16px;border-radius:999px}
.top nav a.on,.top nav a:hover{background:rgba(255,255,255,.18)}
.me{display:flex;align-items:center;gap:10px;font-weight:700}
.me img{width:36px;height:36px;border-radius:50%;border:2px solid #fff}
.top form{margin:0}
.top .btn{margin-top:0}
main{max-width:760px;margin:32px auto;padding:0 18px}
.card{background:#fff;border-radius:24px;padding:26px 30px;margin-bottom:22px;box-shadow:0 10px 0 rgba(25,20,80,.25)}
.narrow{max-width:440px;margin:56px auto}
h1{font-size:30px;margin:0 0 6px;font-weight:700}
h2{font-size:21px;margin:0 0 14px;font-weight:700}
.sub{margin:0 0 20px;color:#6a6c95}
label{display:block;font-weight:700;margin:14px 0 6px}
input[type=text],input[type=password],input[type=file]{width:100%;font:inherit;font-size:17px;padding:12px 14px;
 border:2px solid #d6d9f2;border-radius:14px;background:#f6f7ff;color:#2b2d5c}
input:focus{outline:none;border-color:#5b7fe0;background:#fff}
.btn{display:inline-block;border:0;cursor:pointer;font:inherit;font-weight:700;font-size:17px;color:#fff;
 text-decoration:none;padding:11px 24px;border-radius:16px;background:linear-gradient(#6fd36b,#3fae45);
 box-shadow:0 5px 0 #2c8033;margin-top:6px}
.btn:active{transform:translateY(3px);box-shadow:0 2px 0 #2c8033}
.btn.blue{background:linear-gradient(#6aa8ff,#3f78e0);box-shadow:0 5px 0 #2c56a8}
.btn.grey{background:linear-gradient(#b9bccf,#8d91ab);box-shadow:0 5px 0 #6b6f88}
.btn.small{font-size:15px;padding:7px 16px;border-radius:12px}
.btn.wide{width:100%;margin-top:22px}
.row{display:flex;align-items:center;gap:14px;padding:12px 0;border-top:1px solid #eceefa}
.row:first-of-type{border-top:0}
.row img.pic{width:52px;height:52px;border-radius:50%;flex:none}
.row .who{flex:1;min-width:0}
.row .who b{display:block;font-size:17px}
.row .who small{color:#7a7ca3}
.empty{color:#7a7ca3;margin:4px 0}
.note{padding:12px 16px;border-radius:14px;margin-bottom:16px;font-weight:700}
.note.ok{background:#e3f7e1;color:#2c7a31}
.note.err{background:#fde5e8;color:#b2283f}
.inline{display:flex;gap:10px}
.inline input{flex:1}
.inline .btn{margin-top:0}
.inline{align-items:center}
img.pic.big{width:64px;height:64px;border-radius:50%;flex:none}
input[type=file]{padding:9px 12px;font-size:15px}
input[type=file]::file-selector-button{font:inherit;font-weight:700;border:0;border-radius:10px;padding:6px 14px;
 margin-right:12px;background:#e3e6fb;color:#3f4fb8;cursor:pointer}
.invite{display:flex;gap:16px;padding:16px 0;border-top:1px solid #eceefa}
.invite:first-of-type{border-top:0}
.invite .emoji{font-size:40px;line-height:1}
.invite b{font-size:18px}
.invite p{margin:4px 0}
.photo{margin:0 0 22px}
.photo img{width:100%;max-height:560px;object-fit:contain;border-radius:16px;display:block;background:#eef0ff}
.photo figcaption{margin-top:10px}
.photo .meta{color:#7a7ca3;font-size:14px}
.perm{list-style:none;padding:0;margin:10px 0 8px}
.perm li{padding:8px 0 8px 34px;position:relative}
.perm li:before{content:"\2714";position:absolute;left:6px;color:#3fae45;font-weight:700}
.app{display:flex;align-items:center;gap:14px;margin-bottom:12px}
.app .logo{width:56px;height:56px;border-radius:16px;background:linear-gradient(#ffd34e,#f5a623);display:flex;
 align-items:center;justify-content:center;font-size:32px;box-shadow:0 4px 0 #c77f0a}
.actions{display:flex;flex-direction:row-reverse;gap:12px;margin-top:18px}
.actions .btn{flex:1;text-align:center}
.foot{text-align:center;color:rgba(255,255,255,.8);margin:10px 0 40px}
.foot a{color:#fff;font-weight:700}
)css";

}  // namespace qs
